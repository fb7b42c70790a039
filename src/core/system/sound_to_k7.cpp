// A sound tape read into a K7 by the ROM's own lead-in search and read-byte routines.
#include "system/sound_to_k7.h"

#include <cstring>

#include "machine/config.h"
#include "machine/machine.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/message_id.h"

namespace {

// The K7 driver: at kDriver, DI; SP below it; CALL the lead-in search; then CALL the read-byte
// routine, store A at kDriverByte and count it at kDriverCount; a byte the ROM could not read
// (carry) searches for a lead-in again.
constexpr uint16_t kDriver = 0x7F00;
constexpr uint16_t kDriverByte = 0x7E00;
constexpr uint16_t kDriverCount = 0x7E01;
constexpr uint16_t kDriverResyncs = 0x7E02;
// clang-format off
constexpr uint8_t kDriverCode[] = {
    0xF3,             // 7F00 DI
    0x31, 0xF0, 0x7F, // 7F01 LD SP,7FF0h
    0x21, 0x02, 0x7E, // 7F04 LD HL,7E02h
    0x34,             // 7F07 INC (HL)          lead-in searches
    0xCD, 0xF3, 0x3A, // 7F08 CALL 3AF3h        the ROM's lead-in search
    0x38, 0xF7,       // 7F0B JR C,7F04h
    0xCD, 0x48, 0x3B, // 7F0D CALL 3B48h        the ROM's read-byte routine
    0x38, 0xF2,       // 7F10 JR C,7F04h
    0x32, 0x00, 0x7E, // 7F12 LD (7E00h),A
    0x21, 0x01, 0x7E, // 7F15 LD HL,7E01h
    0x34,             // 7F18 INC (HL)
    0x18, 0xF2,       // 7F19 JR 7F0Dh
};
// clang-format on
constexpr int32_t kMsgSoundDamaged = static_cast<int32_t>(Msg::sound_damaged);
constexpr int32_t kPollCycles = 400; // bytes come at most every ~30,000 cycles
// A pause this long without a byte is a gap between blocks: the driver searches for the next
// lead-in, as CLOAD does before each block (the read-byte routine alone would take the end of
// the silence and the first pulses of a leader for a byte).
constexpr int64_t kGapCycles = 200000;
constexpr int64_t kRunOnCycles = 4000000; // after the tape's end, for the last byte

} // namespace

int32_t wav_to_k7(Vg5000& m, const char* path, std::vector<uint8_t>& k7, ConvertProgress progress,
                  int* resyncs)
{
    // The file is checked first; then the machine starts afresh with it in the unit.
    if (sound_file_kind(*m.front_end, path) != SoundKind::sound)
        return kMsgSoundDamaged;
    {
        TapeSignal check;
        const int32_t refusal = sound_file_read(path, check);
        if (refusal != 0)
            return refusal;
    }
    hard_reset(m);
    if (!tape_load_path(m, path) || !m.wav_tape.mounted)
        return kMsgSoundDamaged;
    std::memcpy(m.machine.ram + (kDriver - kRamBase), kDriverCode, sizeof kDriverCode);
    m.machine.ram[kDriverCount - kRamBase] = 0;
    m.machine.ram[kDriverResyncs - kRamBase] = 0;
    m.cpu.PC = kDriver;
    uint8_t seen = 0;
    int searches = 0;
    uint8_t last_searches = 0;
    const int64_t end = m.wav_tape.signal.length * kSignalSubSteps;
    int64_t run_on = 0;
    int64_t next_report = 0;
    int64_t last_byte = m.machine.cycle_clock;
    bool searching = true;
    int gaps = 0;
    while (run_on < kRunOnCycles) {
        run_cycles(m, kPollCycles);
        if (m.wav_tape.time >= end)
            run_on += kPollCycles;
        const uint8_t count = m.machine.ram[kDriverCount - kRamBase];
        if (count != seen) {
            seen = count;
            k7.push_back(m.machine.ram[kDriverByte - kRamBase]);
            last_byte = m.machine.cycle_clock;
            searching = false;
        } else if (!searching && m.machine.cycle_clock - last_byte > kGapCycles) {
            searching = true;
            m.cpu.PC = kDriver;
            gaps++; // a gap is not a byte lost
        }
        const uint8_t s = m.machine.ram[kDriverResyncs - kRamBase];
        searches += uint8_t(s - last_searches);
        last_searches = s;
        if (progress != nullptr && m.machine.cycle_clock >= next_report) {
            progress(wav_tape_seconds(m.wav_tape), wav_tape_length_seconds(m.wav_tape));
            next_report = m.machine.cycle_clock + int64_t(m.config.cpu_khz) * 1000;
        }
    }
    if (resyncs != nullptr)
        *resyncs = searches > gaps + 1 ? searches - gaps - 1 : 0;
    return 0;
}
