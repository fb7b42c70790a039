// The two-level signal of a sound tape and the conditioner that makes it from a recording.
#include "media/tape_signal.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns recorded samples into a list of level changes, and reads, edits or renders that list.
// Samples pass through two filters and a comparator whose state lives in SignalConditioner between
// calls; the resulting edges, length and peaks are appended to a TapeSignal. No level is stored
// with an edge: it follows from first_level and whether the number of edges passed is odd, so
// edges must stay in time order and each must be a real change. Whatever changes the length also
// resizes peaks to one entry per started block.
constexpr float kHighPassHz = 50.0f;     // below: offset and hum
constexpr float kLowPassHz = 8000.0f;    // above: hiss (the ROM's fastest tone is ~7 kHz)
constexpr float kEnvelopeSeconds = 0.3f; // the comparator's threshold follows this slowly
constexpr float kHysteresis = 0.3f;      // threshold as a fraction of the envelope
constexpr float kThresholdFloor = 0.02f; // silence with faint hiss never toggles the output
constexpr float kPi = 3.14159265f;

} // namespace

bool signal_level_at(const TapeSignal& s, SignalCursor& cursor, int64_t time)
{
    size_t& k = cursor.next;
    // The cursor may date from before a cut, so it can point past the edges that are left.
    if (k > s.edges.size())
        k = s.edges.size();
    while (k > 0 && s.edges[k - 1] > time)
        --k;
    while (k < s.edges.size() && s.edges[k] <= time)
        ++k;
    // k edges have passed, one at exactly `time` included; an odd count means the level opposite
    // to first_level.
    return (k & 1) ? !s.first_level : s.first_level;
}

void signal_truncate(TapeSignal& s, int64_t time)
{
    if (time < 0)
        time = 0;
    // An edge at exactly `time` stays. A started sample counts whole: time 257 gives a length of
    // 2.
    s.edges.erase(std::upper_bound(s.edges.begin(), s.edges.end(), time), s.edges.end());
    s.length = (time + kSignalSubSteps - 1) / kSignalSubSteps;
    s.peaks.resize(size_t((s.length + kPeakBlock - 1) / kPeakBlock), 0);
}

void signal_add_edge(TapeSignal& s, int64_t time, bool high)
{
    const bool now = (s.edges.size() & 1) ? !s.first_level : s.first_level;
    if (s.edges.empty() && s.length == 0 && now != high)
        s.first_level = !high; // a new tape starts at the other level
    // Repeating the current level adds no edge, which would invert all later levels, but still
    // extends the length.
    if (now != high) {
        if (!s.edges.empty() && time < s.edges.back())
            time = s.edges.back();
        s.edges.push_back(time);
    }
    const int64_t end = time / kSignalSubSteps + 1;
    if (end > s.length) {
        s.length = end;
        s.peaks.resize(size_t((s.length + kPeakBlock - 1) / kPeakBlock), 0);
    }
}

int32_t signal_peak(const TapeSignal& s, int64_t i)
{
    if (i < 0 || i >= s.length)
        return 0;
    return s.peaks[size_t(i / kPeakBlock)];
}

// Sets whole blocks, with `to` excluded: 1500 to 2049 sets blocks 1 and 2. Stopping at the length
// keeps the index inside peaks.
void signal_mark_peaks(TapeSignal& s, int64_t from, int64_t to, uint8_t peak)
{
    for (int64_t b = std::max<int64_t>(from, 0) / kPeakBlock;
         b * kPeakBlock < std::min(to, s.length); ++b)
        s.peaks[size_t(b)] = peak;
}

SignalConditioner signal_conditioner(int32_t rate)
{
    const float dt = 1.0f / float(rate > 0 ? rate : 1);
    const float rc_high = 1.0f / (2 * kPi * kHighPassHz);
    // Stays below half the sample rate: 8,000 samples per second give 3,600 Hz.
    const float low_hz = std::fmin(kLowPassHz, 0.45f * float(rate));
    const float rc_low = 1.0f / (2 * kPi * low_hz);
    SignalConditioner c{};
    c.high_pass_gain = rc_high / (rc_high + dt);
    c.low_pass_gain = dt / (rc_low + dt);
    c.envelope_decay = std::exp(-dt / kEnvelopeSeconds);
    return c;
}

void signal_condition(SignalConditioner& c, const float* samples, int64_t n, TapeSignal& out)
{
    int64_t i = out.length;
    out.length += n;
    out.peaks.resize(size_t((out.length + kPeakBlock - 1) / kPeakBlock), 0);
    for (int64_t k = 0; k < n; ++k, ++i) {
        float x = samples[k];
        // A NaN or infinity would stay in the recursive filters and spoil every later sample.
        if (!std::isfinite(x))
            x = 0;
        if (!c.started) {
            // The filters start settled on the first sample: no false edge at the start.
            c.started = true;
            c.last_in = x;
        }
        c.high_passed = c.high_pass_gain * (c.high_passed + x - c.last_in);
        c.last_in = x;
        const float before = c.smoothed;
        c.smoothed += c.low_pass_gain * (c.high_passed - c.smoothed);
        const float y = c.smoothed;
        if ((before < 0) != (y < 0) && before != y) {
            // Zero crossing between the two samples, placed by linear interpolation.
            const float f = before / (before - y);
            // From -0.1 to 0.3, f is 0.25: 64 steps after the earlier sample.
            c.crossing = (i - 1) * kSignalSubSteps + int64_t(std::lround(f * kSignalSubSteps));
        }
        const float magnitude = std::fabs(y);
        // Rises at once and decays slowly, so the threshold follows loudness: an envelope of 0.5
        // gives 0.15.
        c.envelope = magnitude > c.envelope ? magnitude : c.envelope * c.envelope_decay;
        const float threshold = std::fmax(kHysteresis * c.envelope, kThresholdFloor);
        bool level = c.level;
        if (y > threshold)
            level = true;
        else if (y < -threshold)
            level = false;
        if (level != c.level) {
            c.level = level;
            // Dated back to the zero crossing, because the moment the threshold is reached shifts
            // with amplitude.
            int64_t at = c.crossing;
            if (!out.edges.empty() && at < out.edges.back())
                at = out.edges.back();
            out.edges.push_back(at);
        }
        if (magnitude > c.block_peak)
            c.block_peak = magnitude;
        // A block cut short by the end of this call is stored too; the next call raises it if
        // louder samples follow.
        if ((i + 1) % kPeakBlock == 0 || k + 1 == n) {
            const float p = std::fmin(c.block_peak, 1.0f) * 255.0f;
            uint8_t& slot = out.peaks[size_t(i / kPeakBlock)];
            slot = uint8_t(std::fmax(float(slot), p));
            if ((i + 1) % kPeakBlock == 0)
                c.block_peak = 0;
        }
    }
}

std::vector<uint8_t> signal_render(const TapeSignal& s, uint8_t low, uint8_t high)
{
    std::vector<uint8_t> out(size_t(s.length));
    bool level = s.first_level;
    size_t e = 0;
    for (int64_t i = 0; i < s.length; ++i) {
        const int64_t start = i * kSignalSubSteps;
        const int64_t end = start + kSignalSubSteps;
        int64_t high_time = 0;
        int64_t t = start;
        while (e < s.edges.size() && s.edges[e] < end) {
            const int64_t at = std::max(s.edges[e], start);
            if (level)
                high_time += at - t;
            t = at;
            level = !level;
            ++e;
        }
        if (level)
            high_time += end - t;
        // Rounded to nearest: low 64, high 192 and 64 of 256 steps high give 96.
        out[size_t(i)] =
            uint8_t(low + ((high - low) * high_time + kSignalSubSteps / 2) / kSignalSubSteps);
    }
    return out;
}
