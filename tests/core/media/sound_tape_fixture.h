// Shared by the sound tape tests: the storage fixture with BASIC typing, a sound tape emptied
// after each test, and recordings made in code from a TapeSignal (float samples, then any
// variant — noise, offset, amplitude, speed, rate, channels — written through libsndfile).
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <sndfile.h>

#include "devices/key_sim.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_text.h"
#include "media/tape_signal.h"
#include "media/wav_tape.h"
#include "support/basic_boot.h"
#include "support/storage_fixture.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace sound_test {

using namespace storage_test;

// How a recording is altered before it is written.
struct Variant {
    const char* name;
    double noise = 0;  // peak of the added hiss (full scale 1)
    double offset = 0; // DC offset added
    double gain = 1;   // amplitude factor
    double speed = 1;  // playing speed factor (1.05: 5 % fast)
    int rate = 44100;  // rate of the file
    int channels = 1;  // 2: the right channel at a third of the left's level
    int format = SF_FORMAT_PCM_U8;
    bool hard = false; // two levels only, each edge on a sample (as simple writers make)
};

// Test names and failure reports show a variant by its name.
inline void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.name;
}

// The signal as float samples in [-1, 1] at its rate.
inline std::vector<float> samples_of(const TapeSignal& s)
{
    const std::vector<uint8_t> bytes = signal_render(s, 0x20, 0xE0);
    std::vector<float> out(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = (float(bytes[i]) - 128.0f) / 128.0f;
    return out;
}

// Writes `s` altered by `v` to `path`; false when libsndfile refuses.
inline bool write_variant(const std::string& path, const TapeSignal& s, const Variant& v)
{
    const std::vector<float> in = samples_of(s);
    // Resampled to v.rate as played at v.speed.
    const double step = double(s.rate) * v.speed / v.rate;
    const size_t n = size_t(double(in.size()) / step);
    std::vector<float> out(n * size_t(v.channels));
    uint32_t seed = 12345;
    for (size_t i = 0; i < n; ++i) {
        const double at = double(i) * step;
        const size_t k = size_t(at);
        double x = 0;
        if (step > 1) {
            // Fewer samples: each the mean of the input over the span it stands for, as a
            // recorder's anti-alias filter would roughly give (edges stay between samples).
            const double end = std::min(double(in.size()), at + step);
            for (size_t j = k; double(j) < end; ++j)
                x += in[j] * (std::min(double(j + 1), end) - std::max(double(j), at));
            x /= end - at;
        } else {
            const double f = at - double(k);
            const double a = in[k], b = k + 1 < in.size() ? in[k + 1] : in[k];
            x = a + (b - a) * f;
        }
        if (v.hard)
            x = x >= 0 ? 0.75 : -0.75;
        seed = seed * 1664525u + 1013904223u;
        const double hiss = v.noise * ((double(seed >> 8) / double(1 << 24)) * 2 - 1);
        x = x * v.gain + v.offset + hiss;
        x = x > 1 ? 1 : (x < -1 ? -1 : x);
        out[i * size_t(v.channels)] = float(x);
        if (v.channels == 2)
            out[i * 2 + 1] = float(x / 3);
    }
    SF_INFO info{};
    info.samplerate = v.rate;
    info.channels = v.channels;
    info.format = SF_FORMAT_WAV | v.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    const bool ok = sf_writef_float(f, out.data(), sf_count_t(n)) == sf_count_t(n);
    sf_close(f);
    return ok;
}

inline std::string screen_rows_text()
{
    std::string all;
    for (const std::string& row : screen_text_rows(ef9345))
        all += row + "|\n";
    return all;
}

inline bool on_screen(const std::string& text)
{
    return screen_rows_text().find(text) != std::string::npos;
}

// Whether video memory holds `text`, as the built-in or the user-defined characters.
inline bool in_video_memory(const std::string& text)
{
    const uint8_t* begin = ef9345.vram;
    const uint8_t* end = ef9345.vram + kVramSize;
    return std::search(begin, end, text.begin(), text.end(), [](uint8_t code, char c) {
               return (code & 0x7F) == static_cast<uint8_t>(c);
           }) != end;
}

class SoundTapeTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        key_sim_stop(key_sim, run_state, machine);
        key_sim.burst = 256;
    }

    void TearDown() override
    {
        key_sim_stop(key_sim, run_state, machine);
        tape_drop_sound(vg5000);
        StorageTest::TearDown();
    }

    // Types `text` to its end, then lets the machine run on.
    static void type(const std::string& text, int ms_after)
    {
        key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int32_t>(text.size()));
        for (int steps = 0; run_state.key_sim_state == KeySimState::text_left && steps < 1000;
             steps++)
            key_sim_step(vg5000);
        ASSERT_EQ(run_state.key_sim_state, KeySimState::none);
        run_emulated_ms(ms_after);
    }

    // Runs up to `seconds` of emulated time until `done` holds; whether it did.
    template <typename Done>
    static bool run_until(Done done, int seconds)
    {
        for (int half = 0; half < 2 * seconds; ++half) {
            if (done())
                return true;
            run_emulated_ms(500);
        }
        return done();
    }
};

} // namespace sound_test
