// Speed of the whole machine at 4000 kHz: BASIC 1.1 idling at its prompt, then running
// `10 GOTO 10`, each for 30 emulated seconds in the audio-sample steps of the sound output.
// argv[1]: the shared data directory (its roms/ holds vg5k11.bin). The target is 50 x real time.
#include <chrono>
#include <cstdio>
#include <string>

#include "devices/sound_out.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/settings_file.h"

namespace {

constexpr int kKhz = 4000;
constexpr int32_t kCyclesPerSample = kKhz * 1000 / kSoundRate;
constexpr int kSeconds = 30;
constexpr double kTarget = 50.0;

void run_ms(int ms)
{
    for (int i = 0; i < ms * kSoundRate / 1000; ++i)
        run_cycles(kCyclesPerSample);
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
    const int keys[][2] = {
        {2, 5}, {5, 1}, {1, 2},                          // "10 "
        {4, 3}, {4, 6}, {6, 3}, {4, 6}, {1, 2},          // "GOTO "
        {2, 5}, {5, 1}, {1, 5},                          // "10" RET
        {6, 2}, {4, 4}, {7, 2}, {1, 5},                  // "RUN" RET
    };
    for (const auto& k : keys)
        press(k[0], k[1]);
}

double measure(const char* what)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const int64_t samples = static_cast<int64_t>(kSeconds) * kSoundRate;
    for (int64_t i = 0; i < samples; ++i)
        run_cycles(kCyclesPerSample);
    const double host = std::chrono::duration<double>(clock::now() - start).count();
    const double factor = kSeconds / host;
    std::printf("bench_machine: %-20s %d emulated s in %.3f s: %.1f M cycles/s, %.1f x real time%s\n",
                what, kSeconds, host, samples * double(kCyclesPerSample) / host / 1e6, factor,
                factor >= kTarget ? "" : "  (below the 50 x target)");
    return factor;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_machine SHARED_DIR\n");
        return 2;
    }
    const std::string roms = std::string(argv[1]) + "/roms";
    const RomLoadReport report = rom_load_images(roms.c_str());
    if (!report.usable[1]) {
        std::fprintf(stderr, "bench_machine: skipped: %s", report.message.c_str());
        return 0;
    }
    config.rom_version = 1;
    config.cpu_khz = kKhz;
    config.ram_expansion = 0;
    machine_select_ram();
    hard_reset();
    run_ms(3000);

    measure("BASIC idling");
    type_loop_and_run();
    const std::vector<std::string> rows = screen_text_rows();
    bool listed = false;
    for (const std::string& row : rows)
        listed = listed || row.find("10 GOTO 10") != std::string::npos;
    if (!listed)
        std::fprintf(stderr, "bench_machine: the loop did not reach the screen\n");
    measure("BASIC running a loop");
    return 0;
}
