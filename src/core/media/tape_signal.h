// The two-level signal of a sound tape, as the cassette input's comparator sees it: the level
// before the first change and the times of the changes, in 1/256ths of a sample (the ROM
// times its bits by counting processor loops, so edges keep their place between samples), and
// a peak amplitude per block of samples for the tape unit's level indication. Recordings are
// made two-level by a conditioner that removes the DC offset and hum, smooths hiss, decides
// with hysteresis and places each change at the signal's zero crossing; the signal the ROM
// writes is two-level already and is recorded edge by edge.
//
// Functions: signal_level_at, signal_cursor, signal_truncate, signal_add_edge, signal_peak,
// signal_conditioner, signal_condition, signal_render.
//
//   SignalConditioner c = signal_conditioner(44100);
//   signal_condition(c, samples, n, sig);      // appends n samples in [-1, 1]
//   bool high = signal_level_at(sig, cursor, 1000 * kSignalSubSteps);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Samples summed into one peak value of TapeSignal::peaks.
constexpr int32_t kPeakBlock = 1024;
// Steps of an edge time per sample.
constexpr int64_t kSignalSubSteps = 256;

struct TapeSignal {
    int32_t rate = 44100;       // samples per second
    int64_t length = 0;         // samples
    bool first_level = false;   // level before the first edge
    std::vector<int64_t> edges; // times of the level changes, 1/256 sample, increasing
    std::vector<uint8_t> peaks; // peak |amplitude| of each kPeakBlock samples, 0-255
};

// Index of the first edge after a time, kept between calls so that playing is a short walk.
struct SignalCursor {
    size_t next = 0; // edges[next] is the first edge later than the last time asked
};

// Level at `time` (1/256 sample); `cursor` moves to it.
bool signal_level_at(const TapeSignal& s, SignalCursor& cursor, int64_t time);
// Cuts the signal at `time`: later edges go, the length becomes time (rounded up).
void signal_truncate(TapeSignal& s, int64_t time);
// Adds a change to `high` at `time` (not earlier than the last edge); the length follows.
void signal_add_edge(TapeSignal& s, int64_t time, bool high);
// Peak amplitude around sample i, 0-255 (0 beyond the end).
int32_t signal_peak(const TapeSignal& s, int64_t i);
// Sets the peak of the samples from `from` to `to` (the recorded ones).
void signal_mark_peaks(TapeSignal& s, int64_t from, int64_t to, uint8_t peak);

// The state of the conditioner between blocks of samples.
struct SignalConditioner {
    float high_pass_gain; // one-pole high-pass coefficient (DC and hum below ~50 Hz removed)
    float low_pass_gain;  // one-pole low-pass coefficient (hiss above ~8 kHz smoothed)
    float envelope_decay; // per-sample decay of the envelope follower
    float last_in;        // previous input sample
    float high_passed;    // previous high-pass output
    float smoothed;       // previous low-pass output
    float envelope;       // recent peak of the filtered signal
    bool level;           // comparator output
    bool started;         // the first sample has been seen
    int64_t crossing;     // time of the last zero crossing (1/256 sample)
    float block_peak;     // peak of the current kPeakBlock samples
};

// A conditioner for samples at `rate` per second.
SignalConditioner signal_conditioner(int32_t rate);
// Appends n samples (each in [-1, 1]) to `out`.
void signal_condition(SignalConditioner& c, const float* samples, int64_t n, TapeSignal& out);
// The signal as 8-bit unsigned samples between `low` and `high`: each sample the average of
// the level over its duration, so that edges between samples keep their place.
std::vector<uint8_t> signal_render(const TapeSignal& s, uint8_t low, uint8_t high);
