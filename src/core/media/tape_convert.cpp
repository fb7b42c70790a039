// K7 to signal by the ROM's pulse timings, sound tape to K7 through the ROM's routines.
#include "media/tape_convert.h"

#include <cstring>

#include "machine/machine.h"
#include "machine/scheduler.h"
#include "media/cassette.h"
#include "media/settings.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/reset.h"

namespace {

// The ROM's timing bytes for one speed: L and H of a 0 bit, of a short pulse, the leader byte.
struct BaudTiming {
    int32_t long_low, long_high, short_low, short_high, leader;
};
constexpr BaudTiming kTimings[] = {
    {0x5F, 0x67, 0x2B, 0x33, 0x0F},   // 1,200 baud (0x1E9D)
    {0x2B, 0x33, 0x11, 0x19, 0x1F},   // 2,400 baud (0x1EA2)
};

constexpr int64_t kConvertHz = 4000000;     // the processor's clock
constexpr int32_t kLoopCycles = 14;         // DEC r + JP NZ of the pulse loops
constexpr int32_t kHighExtra = 18;          // OUT and LD A of a pulse's high part
constexpr int32_t kStartShorten = 0x0E;     // the start pulse's low loop is this much shorter

// Cycles of a pulse's low part outside its loop: from the OUT that ends the last pulse to the
// OUT that starts this one, by the path the ROM's code takes between them.
constexpr int32_t kLowLeader = 135;         // leader pulse after leader pulse
constexpr int32_t kLowAfterLeader = 319;    // first start pulse after the leader
// Start pulse after the last stop bit, through the caller's loop, by the part of the block the
// byte is in (BytePart).
constexpr int32_t kLowByteGap[] = {327, 345, 333, 374, 346, 333, 324};
// Parts of a block whose bytes the ROM writes from different loops.
enum BytePart {
    kLeadInPart,        // the ten lead-in (header) or sync (data) bytes
    kFirstHeaderPart,   // the header's first byte after its lead-in
    kHeaderPart,        // the rest of the header
    kFirstDataPart,     // the data block's first byte after its sync bytes
    kDataPart,          // the program's bytes
    kFirstEndPart,      // the first of the ten bytes that end a data block
    kEndPart,           // the other nine
};
constexpr size_t kEndBytes = 10;   // a data block ends with ten bytes written by their own loop
constexpr int32_t kLowSecondHalf = 136;     // second pulse of a 1
constexpr int32_t kLowAfterStart[2] = {130, 120};          // bit 0 after the start pulse: 0, 1
constexpr int32_t kLowAfterBit[2][2] = {{136, 126},        // after a 0: a 0, a 1
                                        {146, 136}};       // after a 1: a 0, a 1
constexpr int32_t kLowFirstStop[2] = {117, 127};           // first stop bit after bit 7: 0, 1
constexpr int32_t kLowSecondStop = 109;     // second stop bit after the first
constexpr int64_t kMotorDelay = 1704166;    // between blocks, before the first leader pulse starts
constexpr int64_t kTrailer = 1704200;       // the tape runs on this long after a recording

// Recording layout in a K7 (as tape_text.cpp finds recordings).
constexpr uint8_t kLeadIn = 0xD3;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kHeaderBytes = 32;        // lead-in bytes and header: the data block follows

// The K7 driver: at kDriver, DI; SP below it; CALL the lead-in search; then CALL the read-byte
// routine, store A at kDriverByte and count it at kDriverCount; a byte the ROM could not read
// (carry) searches for a lead-in again.
constexpr uint16_t kDriver = 0x7F00;
constexpr uint16_t kDriverByte = 0x7E00;
constexpr uint16_t kDriverCount = 0x7E01;
constexpr uint16_t kDriverResyncs = 0x7E02;
constexpr uint8_t kDriverCode[] = {
    0xF3,                   // 7F00 DI
    0x31, 0xF0, 0x7F,       // 7F01 LD SP,7FF0h
    0x21, 0x02, 0x7E,       // 7F04 LD HL,7E02h
    0x34,                   // 7F07 INC (HL)          lead-in searches
    0xCD, 0xF3, 0x3A,       // 7F08 CALL 3AF3h        the ROM's lead-in search
    0x38, 0xF7,             // 7F0B JR C,7F04h
    0xCD, 0x48, 0x3B,       // 7F0D CALL 3B48h        the ROM's read-byte routine
    0x38, 0xF2,             // 7F10 JR C,7F04h
    0x32, 0x00, 0x7E,       // 7F12 LD (7E00h),A
    0x21, 0x01, 0x7E,       // 7F15 LD HL,7E01h
    0x34,                   // 7F18 INC (HL)
    0x18, 0xF2,             // 7F19 JR 7F0Dh
};
constexpr int32_t kMsgSoundDamaged = 190;
constexpr int32_t kPollCycles = 400;        // bytes come at most every ~30,000 cycles
// A pause this long without a byte is a gap between blocks: the driver searches for the next
// lead-in, as CLOAD does before each block (the read-byte routine alone would take the end of
// the silence and the first pulses of a leader for a byte).
constexpr int64_t kGapCycles = 200000;
constexpr int64_t kRunOnCycles = 4000000;   // after the tape's end, for the last byte

struct Writer {
    const BaudTiming& t;
    TapeSignal signal;
    int64_t cycles = 0;   // time of the writer in processor cycles
    bool level = false;

    void edge(bool high)
    {
        level = high;
        signal_add_edge(signal, cycles * signal.rate * kSignalSubSteps / kConvertHz, high);
    }
    void pulse(int32_t low_loops, int32_t high_loops, int32_t low_extra)
    {
        cycles += int64_t(kLoopCycles) * low_loops + low_extra;
        edge(true);
        cycles += int64_t(kLoopCycles) * high_loops + kHighExtra;
        edge(false);
    }
    void silence(int64_t n)
    {
        cycles += n;
        signal_add_edge(signal, cycles * signal.rate * kSignalSubSteps / kConvertHz, level);
    }
    void leader(int32_t pulses)
    {
        silence(kMotorDelay);
        for (int32_t p = 0; p < pulses; ++p)
            pulse(t.short_low, t.short_high, kLowLeader);
    }
    void one(int32_t low_extra)
    {
        pulse(t.short_low, t.short_high, low_extra);
        pulse(t.short_low, t.short_high, kLowSecondHalf);
    }
    void byte(uint8_t value, bool after_leader, BytePart part)
    {
        pulse(t.long_low - kStartShorten, t.long_high, after_leader ? kLowAfterLeader : kLowByteGap[part]);
        int previous = -1;
        for (int bit = 0; bit < 8; ++bit) {
            const int b = (value >> bit) & 1;
            const int32_t extra = previous < 0 ? kLowAfterStart[b] : kLowAfterBit[previous][b];
            if (b)
                one(extra);
            else
                pulse(t.long_low, t.long_high, extra);
            previous = b;
        }
        one(kLowFirstStop[previous]);
        one(kLowSecondStop);
    }
};

bool header_at(const std::vector<uint8_t>& k7, size_t i)
{
    if (i + kHeaderBytes > k7.size())
        return false;
    for (int32_t k = 0; k < kLeadInCount; ++k)
        if (k7[i + size_t(k)] != kLeadIn)
            return false;
    return true;
}

} // namespace

TapeSignal k7_to_signal(const std::vector<uint8_t>& k7, TapeBaud baud)
{
    Writer w{kTimings[baud == kBaud2400 ? 1 : 0], {}};
    w.signal.rate = kSoundWriteRate;
    // A block starts at the tape's start, at each recording's header and at its data.
    std::vector<size_t> headers;
    for (size_t i = 0; i < k7.size(); ++i)
        if (header_at(k7, i))
            headers.push_back(i);
    size_t next_header = 0;   // index in headers of the next header at or after i
    size_t block_start = 0;
    size_t block_end = k7.size();
    bool header = false;
    for (size_t i = 0; i < k7.size(); ++i) {
        bool block = true;
        if (next_header < headers.size() && headers[next_header] == i) {
            w.leader(4 * 256 * w.t.leader);
            header = true;
            ++next_header;
        } else if (i == 0 || (header && i == block_start + kHeaderBytes)) {
            w.leader(256 * w.t.leader);
            header = false;
        } else {
            block = false;
        }
        if (block) {
            block_start = i;
            block_end = next_header < headers.size() ? headers[next_header] : k7.size();
        }
        const size_t at = i - block_start;
        BytePart part = kDataPart;
        if (at < size_t(kLeadInCount))
            part = kLeadInPart;
        else if (header)
            part = at == size_t(kLeadInCount) ? kFirstHeaderPart : kHeaderPart;
        else if (block_end - i == kEndBytes)
            part = kFirstEndPart;
        else if (block_end - i < kEndBytes)
            part = kEndPart;
        else if (at == size_t(kLeadInCount))
            part = kFirstDataPart;
        w.byte(k7[i], block, part);
    }
    w.silence(kTrailer);
    return w.signal;
}

int32_t wav_to_k7(const char* path, std::vector<uint8_t>& k7, ConvertProgress progress, int* resyncs)
{
    // The file is checked first; then the machine starts afresh with it in the unit.
    if (sound_file_kind(path) != SoundKind::sound)
        return kMsgSoundDamaged;
    {
        TapeSignal check;
        const int32_t refusal = sound_file_read(path, check);
        if (refusal != 0)
            return refusal;
    }
    hard_reset();
    if (!tape_load_path(path) || !wav_tape.mounted)
        return kMsgSoundDamaged;
    std::memcpy(machine.ram + (kDriver - kRamBase), kDriverCode, sizeof kDriverCode);
    machine.ram[kDriverCount - kRamBase] = 0;
    machine.ram[kDriverResyncs - kRamBase] = 0;
    cpu.PC = kDriver;
    uint8_t seen = 0;
    int searches = 0;
    uint8_t last_searches = 0;
    const int64_t end = wav_tape.signal.length * kSignalSubSteps;
    int64_t run_on = 0;
    int64_t next_report = 0;
    int64_t last_byte = cassette.clock;
    bool searching = true;
    int gaps = 0;
    while (run_on < kRunOnCycles) {
        run_cycles(kPollCycles);
        if (wav_tape.time >= end)
            run_on += kPollCycles;
        const uint8_t count = machine.ram[kDriverCount - kRamBase];
        if (count != seen) {
            seen = count;
            k7.push_back(machine.ram[kDriverByte - kRamBase]);
            last_byte = cassette.clock;
            searching = false;
        } else if (!searching && cassette.clock - last_byte > kGapCycles) {
            searching = true;
            cpu.PC = kDriver;
            gaps++;   // a gap is not a byte lost
        }
        const uint8_t s = machine.ram[kDriverResyncs - kRamBase];
        searches += uint8_t(s - last_searches);
        last_searches = s;
        if (progress != nullptr && cassette.clock >= next_report) {
            progress(wav_tape_seconds(), wav_tape_length_seconds());
            next_report = cassette.clock + int64_t(settings.cpu_khz) * 1000;
        }
    }
    if (resyncs != nullptr)
        *resyncs = searches > gaps + 1 ? searches - gaps - 1 : 0;
    return 0;
}
