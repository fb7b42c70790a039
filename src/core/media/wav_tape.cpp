// The sound tape in the unit: playing, recording, moving.
#include "media/wav_tape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/cassette.h"
#include "media/file_replace.h"
#include "media/sound_file.h"
#include "media/tape.h"

// The parameters are named as the parts are still named by the code not yet given them
// (the references into the process's machine): here they are the parts passed in.
#pragma GCC diagnostic ignored "-Wshadow"

namespace {

// Peak shown for recorded samples (the written WAV's amplitude).
constexpr uint8_t kRecordedPeak = uint8_t((kSoundHigh - kSoundLow) / 2);
// The ROM's tape writing routines: motor start-up and leader, byte, pulse.
constexpr uint16_t kRomWriteFirst = 0x3A81;
constexpr uint16_t kRomWriteLast = 0x3AF2;
// The tape unit's counter is refreshed every this many samples of movement.
constexpr int64_t kCounterSamples = 4096;

int64_t cpu_hz()
{
    return int64_t(config.cpu_khz > 0 ? config.cpu_khz : 4000) * 1000;
}

int64_t end_time()
{
    return wav_tape.signal.length * kSignalSubSteps;
}

void show_position()
{
    front_end_refresh(*front_end, FrontEndView::tape_counter);
    front_end_status_update(*front_end);
}

bool level_before(int64_t time)
{
    return signal_level_at(wav_tape.signal, wav_tape.cursor, time);
}

} // namespace

void wav_tape_follow(int64_t clock)
{
    WavTape& w = wav_tape;
    if (!w.mounted) {
        w.synced_clock = clock;
        return;
    }
    const int64_t elapsed = clock - w.synced_clock;
    w.synced_clock = clock;
    if (!cassette.motor || elapsed <= 0)
        return;
    const int64_t hz = cpu_hz();
    const int64_t total = w.cycle_rest + elapsed * w.signal.rate * kSignalSubSteps;
    const int64_t steps = total / hz;
    w.cycle_rest = total % hz;
    const int64_t before = w.time;
    // Played past its end the tape stays at the end; recording lengthens it.
    w.time = w.recording ? w.time + steps : std::min(w.time + steps, end_time());
    if (w.time / (kCounterSamples * kSignalSubSteps) !=
        before / (kCounterSamples * kSignalSubSteps))
        show_position();
}

bool wav_tape_level_now()
{
    const bool high = wav_tape.recording ? cassette.output != 0 : level_before(wav_tape.time);
    machine.sound_level = high;
    return high;
}

void wav_tape_output_changed()
{
    WavTape& w = wav_tape;
    if (!w.mounted)
        return;
    if (w.recording) {
        // Every change of the data line is an edge; the motor's stop ends the recording there.
        const int64_t last = w.signal.edges.empty() ? 0 : w.signal.edges.back();
        signal_add_edge(w.signal, w.time, cassette.output != 0);
        signal_mark_peaks(w.signal, last / kSignalSubSteps, w.time / kSignalSubSteps + 1,
                          kRecordedPeak);
        if (!cassette.motor) {
            w.recording = 0;
            tape.recorded_clock = machine.cycle_clock; // the recording ends here
        }
    }
    if (!cassette.motor) {
        w.refused = 0;
        return;
    }
    // Only the ROM's tape writing routines record: a program's sound on the same line while
    // the motor runs is not a recording (PC is the current instruction's: the motor runs, so
    // the scheduler steps instruction by instruction).
    if (w.recording || !cassette.output || cpu.PC < kRomWriteFirst || cpu.PC > kRomWriteLast)
        return;
    if (w.recordable && !tape.write_protected && (tape.modified || file_may_write(tape.path))) {
        // Recording starts at the first pulse and replaces what followed on the tape.
        signal_truncate(w.signal, w.time);
        if (w.signal.edges.empty() && w.time == 0)
            w.signal.first_level = false;
        signal_add_edge(w.signal, w.time, level_before(w.time));
        signal_add_edge(w.signal, w.time, true);
        w.cursor = SignalCursor{};
        w.recording = 1;
        w.modified = 1;
        tape.modified = 1;
        tape.quiet_failed = 0;
    } else if (!w.refused) {
        w.refused = 1;
        tape_traffic.refused++;
        front_end_post_warning(*front_end, w.recordable ? Msg::tape_write_protected
                                                        : Msg::sound_not_recordable);
    }
}

void wav_tape_take(TapeSignal&& s, bool recordable)
{
    wav_tape.signal = std::move(s);
    wav_tape.mounted = 1;
    wav_tape.recordable = recordable ? 1 : 0;
    wav_tape.modified = 0;
    wav_tape.recording = 0;
    wav_tape.refused = 0;
    wav_tape.time = 0;
    wav_tape.cycle_rest = 0;
    wav_tape.synced_clock = machine.cycle_clock;
    wav_tape.cursor = SignalCursor{};
    cassette_follow_motor();
}

void wav_tape_release()
{
    wav_tape.signal = TapeSignal{};
    wav_tape.mounted = 0;
    wav_tape.recordable = 0;
    wav_tape.modified = 0;
    wav_tape.recording = 0;
    wav_tape.refused = 0;
    wav_tape.time = 0;
    wav_tape.cycle_rest = 0;
    wav_tape.cursor = SignalCursor{};
    cassette_follow_motor();
}

bool wav_tape_flush(const char* path)
{
    if (!wav_tape.mounted || !wav_tape.modified)
        return true;
    if (wav_tape.recording)
        signal_add_edge(wav_tape.signal, wav_tape.time, cassette.output != 0); // the length so far
    if (!sound_file_write(path, wav_tape.signal))
        return false;
    wav_tape.modified = 0;
    return true;
}

bool tape_wants_turbo(const WavTape& wav_tape, const CassetteLine& cassette)
{
    return wav_tape.mounted && cassette.motor;
}

bool wav_tape_moving(const WavTape& wav_tape, const CassetteLine& cassette)
{
    return wav_tape.mounted && cassette.motor &&
           (wav_tape.recording || wav_tape.time < wav_tape.signal.length * kSignalSubSteps);
}

int64_t wav_tape_sample(const WavTape& wav_tape)
{
    return wav_tape.time / kSignalSubSteps;
}

void wav_tape_set_sample(int64_t n)
{
    if (!wav_tape.mounted)
        return;
    wav_tape_follow(machine.cycle_clock);
    if (wav_tape.recording) {
        // Moving the tape ends a recording in progress.
        signal_add_edge(wav_tape.signal, wav_tape.time, cassette.output != 0);
        wav_tape.recording = 0;
    }
    wav_tape.time = std::clamp<int64_t>(n, 0, wav_tape.signal.length) * kSignalSubSteps;
    wav_tape.cycle_rest = 0;
    show_position();
}

double wav_tape_seconds(const WavTape& wav_tape)
{
    return wav_tape.mounted ? double(wav_tape.time) / kSignalSubSteps / wav_tape.signal.rate : 0.0;
}

double wav_tape_length_seconds(const WavTape& wav_tape)
{
    return wav_tape.mounted ? double(wav_tape.signal.length) / wav_tape.signal.rate : 0.0;
}

void wav_tape_set_seconds(double seconds)
{
    const double at = std::isfinite(seconds) ? seconds * wav_tape.signal.rate : 0.0;
    wav_tape_set_sample(at < 0 ? 0 : (at > 9e18 ? int64_t(9e18) : int64_t(at)));
}

int32_t wav_tape_level_percent(const WavTape& wav_tape)
{
    if (!wav_tape.mounted)
        return 0;
    return signal_peak(wav_tape.signal,
                       std::min(wav_tape_sample(wav_tape), wav_tape.signal.length - 1)) *
           100 / 255;
}

std::string wav_tape_position_text(const WavTape& wav_tape)
{
    char text[48];
    std::snprintf(text, sizeof text, "%06.1f s / %06.1f s", wav_tape_seconds(wav_tape),
                  wav_tape_length_seconds(wav_tape));
    return text;
}
