// A 300-line, 13 KB BASIC listing (the typing benchmark's: 10 PRINT "LINE 10 OF THE LISTING";
// A*1;B$ ... 3000 ...) put into memory on BASIC 1.1 at its prompt, two ways, runs interleaved:
// typed (the typing engine hands each character to the ROM's input wait, as tarvik-cli --type
// does, drawing no picture) and loaded (basic_load: the lines given to the ROM's line editor
// whole). Host milliseconds of each, from the prompt to the program stored, the two programs
// checked equal. argv[1]: the shared data directory (its roms/ holds vg5k11.bin); argv[2]:
// runs (default 5). Target: loading under 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/basic_listing.h"
#include "support/test_machine.h"
#include "system/basic_entry.h"
#include "system/key_sim_steps.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

constexpr int kLines = 300;
constexpr double kTargetMs = 50.0;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void boot()
{
    config.rom_version = 1;
    hard_reset(vg5000);
    const int32_t cycles_per_sample = config.cpu_khz * 1000 / kSoundRate;
    for (int i = 0; i < 3 * kSoundRate; ++i)
        run_cycles(vg5000, cycles_per_sample);
}

// Typing as tarvik-cli --type does it: a frame of emulated time per window, no picture.
double type_listing(const std::string& text)
{
    key_sim.burst = 256;
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    const auto start = Clock::now();
    ef9345_set_drawing(render_tracking, false);
    while (run_state.key_sim_state == KeySimState::text_left) {
        key_sim_frame(vg5000);
    }
    // The last line's RETURN has been handed over: the ROM has stored it and linked the
    // program's lines again well within half a second.
    for (int i = 0; i < 25 * kRowSteps; ++i)
        run_cycles(vg5000, machine.line_period);
    ef9345_set_drawing(render_tracking, true);
    return ms_since(start);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_listing SHARED_DIR [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    front_end = &kSilentFrontEnd;
    const std::string roms = std::string(argv[1]) + "/roms";
    if (!rom_load_images(vg5000, roms.c_str()).usable[1]) {
        std::fprintf(stderr, "bench_listing: no usable BASIC 1.1 image in %s\n", roms.c_str());
        return 1;
    }
    std::string text;
    for (int i = 1; i <= kLines; ++i)
        text += std::to_string(i * 10) + " PRINT \"LINE " + std::to_string(i * 10) +
                " OF THE LISTING\";A*" + std::to_string(i) + ";B$\r\n";
    std::printf("listing: %d lines, %zu bytes\n", kLines, text.size());
    BasicListing listing;
    const auto parse_start = Clock::now();
    if (basic_listing_parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), listing)
            .message != 0)
        return 1;
    const double parse_ms = ms_since(parse_start);

    std::vector<double> typed, loaded;
    for (int run = 0; run < runs; ++run) {
        boot();
        typed.push_back(type_listing(text));
        const std::vector<uint8_t> typed_program = basic_program_in_memory(vg5000);
        boot();
        const auto start = Clock::now();
        const BasicRefusal r = basic_load(vg5000, listing, false);
        loaded.push_back(ms_since(start) + parse_ms);
        if (r.message != 0 || basic_program_in_memory(vg5000) != typed_program) {
            std::fprintf(stderr, "bench_listing: the loaded program differs from the typed one\n");
            return 1;
        }
        std::printf("listing: run %d: typed %.1f ms, loaded %.1f ms\n", run + 1, typed.back(),
                    loaded.back());
    }
    const double m = median(loaded);
    std::printf("listing: median of %d: typed %.1f ms, loaded %.1f ms (%.0f x; target < %.0f ms: "
                "%s)\n",
                runs, median(typed), m, median(typed) / m, kTargetMs,
                m < kTargetMs ? "met" : "missed");
    return 0;
}
