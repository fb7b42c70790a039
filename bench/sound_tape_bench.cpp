// Speed of the sound tape: reading and conditioning a recording (the sample game made into
// 165 s of 44,100 Hz sound), then the ROM reading it whole into a K7 while the scheduler runs
// the cassette line sampled at each access's own cycle, beside the same machine idling at its
// prompt in whole steps. argv[1]: the shared data directory (roms/vg5k11.bin, tapes/mabool.k7).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_convert.h"
#include "media/wav_tape.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/sound_to_k7.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the host's time cannot spoil a measure.
double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sound_tape SHARED_DIR\n");
        return 2;
    }
    const std::string shared = argv[1];
    const RomLoadReport report = rom_load_images(vg5000, (shared + "/roms").c_str());
    std::ifstream in(shared + "/tapes/mabool.k7", std::ios::binary);
    // A file that cannot be opened gives an empty vector here, so the one test below covers a
    // missing tape as well as an empty one.
    const std::vector<uint8_t> k7{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // Skipping returns 0, so a caller sees no failure when the data is not there.
    if (!report.usable[1] || k7.empty()) {
        std::fprintf(stderr, "bench_sound_tape: skipped: the ROM or the sample tape is missing\n");
        return 0;
    }
    config.rom_version = 1;
    config.cpu_khz = 4000;
    machine_select_ram(machine, cpu, config);

    // The process number in the name keeps two runs at the same time from writing over each
    // other's recording.
    const std::string wav = "/tmp/bench_sound_tape_" + std::to_string(getpid()) + ".wav";
    auto start = Clock::now();
    const TapeSignal made = k7_to_signal(k7, kBaud1200);
    const bool written = sound_file_write(wav.c_str(), made);
    std::printf("bench_sound_tape: K7 to sound, %zu bytes to %.1f s of sound in %.3f s\n",
                k7.size(), double(made.length) / made.rate, seconds_since(start));
    if (!written)
        return 1;

    start = Clock::now();
    TapeSignal read;
    // A refusal does not stop the run: it is kept and judged with the conversion's result in the
    // last line about the tape.
    const int32_t refusal = sound_file_read(wav.c_str(), read);
    const double read_s = seconds_since(start);
    std::printf(
        "bench_sound_tape: reading and conditioning, %.1f s of sound in %.3f s: %.0f x real time\n",
        double(read.length) / read.rate, read_s, double(read.length) / read.rate / read_s);

    start = Clock::now();
    std::vector<uint8_t> back;
    // The conversion is given the path, not the signal read above, so its time includes whatever
    // it does to get the sound from the file.
    const int32_t r = wav_to_k7(vg5000, wav.c_str(), back, nullptr);
    const double rom_s = seconds_since(start);
    // Taken before tape_unload; it also sets the length of the idle run, so that both cover the
    // same emulated time.
    const double tape_s = wav_tape_length_seconds(wav_tape);
    const int64_t cycles = machine.cycle_clock;
    // The round trip holds when both results are 0 and the bytes equal the K7 started from; a
    // difference is only printed and leaves the exit status 0.
    std::printf("bench_sound_tape: the ROM reading it, %.1f s of tape in %.3f s: %.1f x real time, "
                "%.1f M cycles/s%s\n",
                tape_s, rom_s, tape_s / rom_s, double(cycles) / rom_s / 1e6,
                refusal == 0 && r == 0 && back == k7 ? "" : "  (the bytes differ)");
    tape_unload(vg5000);

    // The idle run is timed straight from this reset, so it includes BASIC's start.
    hard_reset(vg5000);
    // Whole cycles only: 4,000,000 / 22,050 gives 181 (181.4 cut), about 0.2 % less than the
    // nominal clock.
    const int32_t per_sample = config.cpu_khz * 1000 / kSoundRate;
    const int64_t samples = int64_t(tape_s * kSoundRate);
    start = Clock::now();
    for (int64_t i = 0; i < samples; ++i)
        run_cycles(vg5000, per_sample);
    const double idle_s = seconds_since(start);
    // The cycle rate counts the cycles asked for, samples times per_sample, not those run_cycles
    // returns.
    std::printf(
        "bench_sound_tape: BASIC idling, %.1f s in %.3f s: %.1f x real time, %.1f M cycles/s "
        "(whole steps)\n",
        tape_s, idle_s, tape_s / idle_s, double(samples) * per_sample / idle_s / 1e6);
    std::remove(wav.c_str());
    return 0;
}
