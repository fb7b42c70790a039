// The sound tape in the unit: playing, recording, moving.
#include "media/wav_tape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "machine/config.h"
#include "machine/front_end.h"
#include "media/cassette.h"
#include "media/file_replace.h"
#include "media/sound_file.h"

namespace {

// The tape unit's counter is refreshed every this many samples of movement.
constexpr int64_t kCounterSamples = 4096;

int64_t cpu_hz(const MachineConfig& config)
{
    // A clock of zero or less counts as 4000 kHz, so the division in wav_tape_follow never has a
    // zero divisor.
    return int64_t(config.cpu_khz > 0 ? config.cpu_khz : 4000) * 1000;
}

int64_t end_time(const WavTape& wav_tape)
{
    return wav_tape.signal.length * kSignalSubSteps;
}

} // namespace

// Turns elapsed processor cycles into tape steps of 1/256 sample. The clock is noted even when the
// tape stands still, so time spent with the motor off or no tape mounted is never added later.
void wav_tape_follow(WavTape& wav_tape, const CassetteLine& cassette, const MachineConfig& config,
                     const FrontEnd& front_end, int64_t clock)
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
    const int64_t hz = cpu_hz(config);
    // The remainder is carried to the next call, so many short calls move the tape as far as one
    // long one. At 4 MHz and 44100 samples a second, 1000 cycles give 2822 steps and leave
    // 1600000.
    const int64_t total = w.cycle_rest + elapsed * w.signal.rate * kSignalSubSteps;
    const int64_t steps = total / hz;
    w.cycle_rest = total % hz;
    const int64_t before = w.time;
    // Played past its end the tape stays at the end; recording lengthens it.
    w.time = w.recording ? w.time + steps : std::min(w.time + steps, end_time(w));
    // Compares blocks of 4096 samples, not distances: going from sample 4000 to 4100 refreshes the
    // counter, going from 100 to 4000 doesn't.
    if (w.time / (kCounterSamples * kSignalSubSteps) !=
        before / (kCounterSamples * kSignalSubSteps)) {
        front_end_refresh(front_end, FrontEndView::tape_counter);
        front_end_status_update(front_end);
    }
}

bool wav_tape_level_now(WavTape& wav_tape, const CassetteLine& cassette)
{
    return wav_tape.recording ? cassette.output
                              : signal_level_at(wav_tape.signal, wav_tape.cursor, wav_tape.time);
}

void wav_tape_take(WavTape& wav_tape, TapeSignal&& s, bool recordable, int64_t clock)
{
    wav_tape.signal = std::move(s);
    wav_tape.mounted = true;
    wav_tape.recordable = recordable;
    wav_tape.modified = false;
    wav_tape.recording = false;
    wav_tape.refused = false;
    wav_tape.time = 0;
    wav_tape.cycle_rest = 0;
    // Starting from the present clock keeps cycles that ran before mounting from moving the new
    // tape.
    wav_tape.synced_clock = clock;
    wav_tape.cursor = SignalCursor{};
}

void wav_tape_release(WavTape& wav_tape)
{
    wav_tape.signal = TapeSignal{};
    wav_tape.mounted = false;
    wav_tape.recordable = false;
    wav_tape.modified = false;
    wav_tape.recording = false;
    wav_tape.refused = false;
    wav_tape.time = 0;
    wav_tape.cycle_rest = 0;
    wav_tape.cursor = SignalCursor{};
}

bool wav_tape_flush(WavTape& wav_tape, const CassetteLine& cassette, const char* path)
{
    if (!wav_tape.mounted || !wav_tape.modified)
        return true;
    // The edge at the current position carries the signal up to now; without it the file would
    // lack the stretch since the last change of level.
    if (wav_tape.recording)
        signal_add_edge(wav_tape.signal, wav_tape.time, cassette.output); // the length so far
    // On failure `modified` stays set, so a later flush tries again.
    if (!sound_file_write(path, wav_tape.signal))
        return false;
    wav_tape.modified = false;
    return true;
}

// Stays true past the end of the recording while the motor runs, unlike wav_tape_moving.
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

double wav_tape_seconds(const WavTape& wav_tape)
{
    // At 44100 samples a second, a time of 5644800 is 22050 samples, or 0.5 s.
    return wav_tape.mounted ? double(wav_tape.time) / kSignalSubSteps / wav_tape.signal.rate : 0.0;
}

double wav_tape_length_seconds(const WavTape& wav_tape)
{
    return wav_tape.mounted ? double(wav_tape.signal.length) / wav_tape.signal.rate : 0.0;
}

int32_t wav_tape_level_percent(const WavTape& wav_tape)
{
    if (!wav_tape.mounted)
        return 0;
    // At the end of the tape the position equals the length, one past the last sample, hence the
    // limit. A peak of 128 gives 50.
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
