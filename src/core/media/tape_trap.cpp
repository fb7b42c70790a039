// The three cassette routines of the ROM, replaced by byte transfers with the tape image. Each
// runs inside the processor's trap (PC just after ED FE); where it does not handle the call it
// leaves PC alone and the ROM's own bit-level code runs on.
#include <cstdlib>
#include <cstring>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_replace.h"
#include "media/tape.h"
#include "z80/z80.h"

namespace {

// Return instructions that end the three ROM routines.
constexpr uint16_t kSyncReturn = 0x3B47;
constexpr uint16_t kWriteReturn = 0x3ACF;
constexpr uint16_t kReadReturn = 0x3B8D;

// The tape unit's counter and the status bar follow the tape in steps of this many bytes.
constexpr int32_t kCounterStep = 512;

// Message numbers posted from the traps.
constexpr Msg kMsgEndOfTape = Msg::end_of_tape;
constexpr Msg kMsgWriteProtected = Msg::tape_write_protected;
constexpr Msg kMsgTapeFull = Msg::tape_full;

void show_counter_at_step(const TapeImage& tape, const FrontEnd& front_end)
{
    if (tape.position % kCounterStep == 0) {
        front_end_refresh(front_end, FrontEndView::tape_counter);
        front_end_status_update(front_end);
    }
}

// Makes room for a byte at `position`, keeping room for one more byte after the tape's end.
// The capacity doubles, bounded by the largest tape; false when the tape may not grow or no
// memory is left, with the buffer as it was.
bool room_for_byte_at(TapeImage& tape, int32_t position)
{
    if (position >= kTapeMaxLength)
        return false;
    const int64_t need = static_cast<int64_t>(position) + 2;
    if (need <= tape.capacity)
        return true;
    int64_t grown = static_cast<int64_t>(tape.capacity) * 2;
    if (grown < need)
        grown = need;
    if (grown > static_cast<int64_t>(kTapeMaxLength) + 1)
        grown = static_cast<int64_t>(kTapeMaxLength) + 1;
    auto* bigger = static_cast<uint8_t*>(std::realloc(tape.data, static_cast<size_t>(grown)));
    if (bigger == nullptr)
        return false;
    std::memset(bigger + tape.capacity, 0, static_cast<size_t>(grown - tape.capacity));
    tape.data = bigger;
    tape.capacity = static_cast<int32_t>(grown);
    return true;
}

} // namespace

void tape_find_sync(Vg5000Cpu& cpu)
{
    cpu.A = 0x00;
    cpu.F = 0x00;
    cpu.PC = kSyncReturn;
}

void tape_write_byte(Vg5000Cpu& cpu, const Machine& machine, const MachineConfig& config,
                     TapeImage& tape, TapeTraffic& tape_traffic, const FrontEnd& front_end)
{
    if (!tape.mounted)
        return;
    // A byte after a quiet spell begins a new recording.
    const int64_t now = machine.cycle_clock;
    if (now - tape.recorded_clock >= int64_t(config.cpu_khz) * 1000 * kTapeQuietSeconds) {
        tape.refusing = false;
        tape.quiet_failed = false;
    }
    tape.recorded_clock = now;
    // The first byte recorded on an unmodified tape also asks the file: one this user may
    // not write is treated as a protected tape, so nothing is recorded that cannot be kept.
    // A recording refused once stays refused to its end, even if writing is allowed meanwhile:
    // its bytes without its start would be no recording.
    if (tape.refusing || tape.write_protected || (!tape.modified && !file_may_write(tape.path))) {
        tape_traffic.refused++;
        if (!tape.refusing)
            front_end_post_warning(front_end, kMsgWriteProtected);
        tape.refusing = true;
        return;
    }
    if (!room_for_byte_at(tape, tape.position)) {
        front_end_post_warning(front_end, kMsgTapeFull);
        return;
    }
    if (!config.tape_audible)
        cpu.PC = kWriteReturn;
    // After a read past the end the position is length + 1: the byte skipped over is the
    // zero the buffer holds there.
    tape.data[tape.position] = cpu.A;
    tape.position += 1;
    if (tape.position > tape.length)
        tape.length = tape.position;
    tape.modified = true;
    tape_traffic.bytes_written++;
    show_counter_at_step(tape, front_end);
}

void tape_read_byte(Vg5000Cpu& cpu, TapeImage& tape, TapeTraffic& tape_traffic,
                    const FrontEnd& front_end)
{
    if (!tape.mounted)
        return;
    if (tape.position == tape.length) {
        tape.position = tape.length + 1;
        front_end_post_warning(front_end, kMsgEndOfTape);
        return;
    }
    if (tape.position > tape.length)
        return;
    cpu.A = tape.data[tape.position];
    cpu.F = 0x00;
    tape.position += 1;
    tape_traffic.bytes_read++;
    cpu.PC = kReadReturn;
    show_counter_at_step(tape, front_end);
}
