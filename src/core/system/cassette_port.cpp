// The cassette line on port 0xAF, and a sound tape recording what the ROM writes there.
#include "system/cassette_port.h"

#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/run_state.h"
#include "media/cassette.h"
#include "media/file_replace.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/sound_tick.h"
#include "system/vg5000.h"

namespace {

// Peak shown for recorded samples (the written WAV's amplitude).
constexpr uint8_t kRecordedPeak = uint8_t((kSoundHigh - kSoundLow) / 2);
// The ROM's tape writing routines: motor start-up and leader, byte, pulse.
constexpr uint16_t kRomWriteFirst = 0x3A81;
constexpr uint16_t kRomWriteLast = 0x3AF2;

// The motor or the data line has just changed: recording starts at the first pulse the ROM
// writes with the motor running, and stops with the motor.
void output_changed(Vg5000& m)
{
    WavTape& w = m.wav_tape;
    const CassetteLine& line = m.cassette;
    if (!w.mounted)
        return;
    if (w.recording) {
        // Every change of the data line is an edge; the motor's stop ends the recording there.
        const int64_t last = w.signal.edges.empty() ? 0 : w.signal.edges.back();
        signal_add_edge(w.signal, w.time, line.output);
        signal_mark_peaks(w.signal, last / kSignalSubSteps, w.time / kSignalSubSteps + 1,
                          kRecordedPeak);
        if (!line.motor) {
            w.recording = false;
            m.tape.recorded_clock = run_clock_now(m.run_state, m.cpu, m.machine); // ends here
        }
    }
    if (!line.motor) {
        w.refused = false;
        return;
    }
    // Only the ROM's tape writing routines record: a program's sound on the same line while
    // the motor runs is not a recording (the processor keeps PC up to date at an OUT (n),A:
    // the address after it; the ROM's OUTs before 0x3A81 and after 0x3AF2 stay outside).
    if (w.recording || !line.output || m.cpu.PC < kRomWriteFirst || m.cpu.PC > kRomWriteLast)
        return;
    if (w.recordable && !m.tape.write_protected &&
        (m.tape.modified || file_may_write(m.tape.path))) {
        // Recording starts at the first pulse and replaces what followed on the tape.
        signal_truncate(w.signal, w.time);
        if (w.signal.edges.empty() && w.time == 0)
            w.signal.first_level = false;
        signal_add_edge(w.signal, w.time, signal_level_at(w.signal, w.cursor, w.time));
        signal_add_edge(w.signal, w.time, true);
        w.cursor = SignalCursor{};
        w.recording = true;
        w.modified = true;
        m.tape.modified = true;
        m.tape.quiet_failed = false;
    } else if (!w.refused) {
        w.refused = true;
        m.tape_traffic.refused++;
        front_end_post_warning(*m.front_end, w.recordable ? Msg::tape_write_protected
                                                          : Msg::sound_not_recordable);
    }
}

// The tape moves up to now under the line's present state.
void follow(Vg5000& m)
{
    wav_tape_follow(m.wav_tape, m.cassette, m.config, *m.front_end,
                    run_clock_now(m.run_state, m.cpu, m.machine));
}

} // namespace

void cassette_out(Vg5000& m, uint8_t value)
{
    const bool motor = (value & kCassetteMotor) != 0;
    const bool output = (value & kCassetteDataOut) != 0;
    if (motor == m.cassette.motor && output == m.cassette.output)
        return;
    // The tape moves up to now under the old state, then follows the new one.
    follow(m);
    m.cassette.motor = motor;
    m.cassette.output = output;
    output_changed(m);
}

uint8_t cassette_in(Vg5000& m)
{
    if (!m.wav_tape.mounted)
        return 0;
    follow(m);
    const bool high = wav_tape_level_now(m.wav_tape, m.cassette);
    sound_level_change(m, high);
    return high ? kCassetteDataIn : 0;
}

void cassette_reset(Vg5000& m)
{
    follow(m);
    m.cassette.motor = false;
    m.cassette.output = false;
    output_changed(m);
}
