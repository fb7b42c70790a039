// Speed of the whole machine: BASIC 1.1 idling at its prompt, then running `10 GOTO 10`, each
// for 120 emulated seconds as the sound output runs it (sound_tick: a buffer of 512 samples at
// a time), at 4,000 and at 40,000 kHz. Besides the factor over real time it says how many display
// rows a frame drew on average (25 when every row is drawn again, 0 when the picture did not
// change). argv[1]: the shared data directory (its roms/ holds vg5k11.bin); further arguments: the
// clock frequencies in kHz (default 4000 40000). Targets: 1,500 x real time idle, 300 x with
// the loop running (at 4,000 kHz).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/sound_tick.h"
#include "system/vg5000.h"

namespace {

constexpr int kSeconds = 120;
constexpr double kIdleTarget = 1500.0;
constexpr double kLoopTarget = 300.0;
constexpr int kTargetKhz = 4000;

int32_t cycles_per_sample = 0;
int64_t frames = 0;     // presentations since the last measure
int64_t rows_drawn = 0; // rows those frames drew

void count_frame(void*)
{
    ++frames;
    for (uint32_t m = ef9345_frame_changes(render_tracking); m != 0; m &= m - 1)
        ++rows_drawn;
}

void run_ms(int ms)
{
    for (int i = 0; i < ms * kSoundRate / 1000; ++i)
        run_cycles(vg5000, cycles_per_sample);
}

// A key of the matrix by row and bit, held 60 ms and released 60 ms.
void press(int row, int bit)
{
    machine.ports[0x80 + row] &= static_cast<uint8_t>(~(1u << bit));
    run_ms(60);
    machine.ports[0x80 + row] |= static_cast<uint8_t>(1u << bit);
    run_ms(60);
}

void type_loop_and_run()
{
    // clang-format off
    const int keys[][2] = {
        {2, 5}, {5, 1}, {1, 2},                          // "10 "
        {4, 3}, {4, 6}, {6, 3}, {4, 6}, {1, 2},          // "GOTO "
        {2, 5}, {5, 1}, {1, 5},                          // "10" RET
        {6, 2}, {4, 4}, {7, 2}, {1, 5},                  // "RUN" RET
    };
    // clang-format on
    for (const auto& k : keys)
        press(k[0], k[1]);
}

void measure(int khz, const char* what, double target)
{
    using clock = std::chrono::steady_clock;
    frames = rows_drawn = 0;
    // The sound output's buffers, filled as the desktop fills them when its device asks: the
    // ring is made free again before each, so that nothing waits.
    sound_init(sound_out, true);
    const int64_t buffers = int64_t(kSeconds) * kSoundRate / kSoundBufferSize;
    const int64_t samples = buffers * kSoundBufferSize;
    const int64_t cycles = machine.cycle_clock;
    const auto start = clock::now();
    for (int64_t i = 0; i < buffers; ++i) {
        sound_out.free_count = kSoundBuffers;
        sound_tick(vg5000);
    }
    const double host = std::chrono::duration<double>(clock::now() - start).count();
    const double emulated = double(samples) / kSoundRate;
    const double factor = emulated / host;
    const bool judged = khz == kTargetKhz;
    std::printf("bench_machine: %5d kHz %-20s %d emulated s in %.3f s: %7.1f M cycles/s, "
                "%7.1f x real time, %4.1f rows drawn per frame%s\n",
                khz, what, kSeconds, host, double(machine.cycle_clock - cycles) / host / 1e6,
                factor, frames > 0 ? double(rows_drawn) / double(frames) : 0.0,
                !judged || factor >= target ? "" : "  (below the target)");
}

void run_at(int khz)
{
    config.rom_version = 1;
    config.cpu_khz = khz;
    config.ram_expansion = 0;
    cycles_per_sample = khz * 1000 / kSoundRate;
    machine_select_ram(machine, cpu, config);
    hard_reset(vg5000);
    run_ms(3000);

    measure(khz, "BASIC idling", kIdleTarget);
    type_loop_and_run();
    bool listed = false;
    for (const std::string& row : screen_text_rows(ef9345))
        listed = listed || row.find("10 GOTO 10") != std::string::npos;
    if (!listed)
        std::fprintf(stderr, "bench_machine: the loop did not reach the screen\n");
    measure(khz, "BASIC running a loop", kLoopTarget);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_machine SHARED_DIR [KHZ...]\n");
        return 2;
    }
    const std::string roms = std::string(argv[1]) + "/roms";
    const RomLoadReport report = rom_load_images(vg5000, roms.c_str());
    if (!report.usable[1]) {
        std::fprintf(stderr, "bench_machine: skipped: %s", report.message.c_str());
        return 0;
    }
    static FrontEnd counting = kSilentFrontEnd;
    counting.screen_present = count_frame;
    front_end = &counting;
    std::vector<int> khz;
    for (int i = 2; i < argc; ++i)
        khz.push_back(std::atoi(argv[i]));
    if (khz.empty())
        khz = {4000, 40000};
    for (int k : khz)
        run_at(k);
    return 0;
}
