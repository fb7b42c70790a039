// The rewind ring on MABOOL (tapes/mabool.k7 of the shared data): the memory it holds for 60
// emulated seconds of the game with the defaults (a state every 10 frames, 60 s kept, at most
// 32 MB), and what keeping it costs the machine, side by side with the ring off: the speed
// flat out, and the host's processor time at real time and at 100 x real time (paced in 10 ms
// ticks, as the desktop's loop runs). argv[1]: the shared data directory.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "devices/keyboard.h"
#include "devices/sound_out.h"
#include "machine/machine.h"
#include "media/tape_autorun.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/replay_input.h"
#include "system/reset.h"
#include "system/rewind_ring.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

constexpr int kSpaceKey = 59; // ESPACE
int32_t cycles_per_sample = 0;

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `samples` audio samples, the ring offered a state after every 441 (a 10 ms tick).
void run_samples(int64_t samples, bool ring)
{
    for (int64_t i = 0; i < samples; i++) {
        run_cycles(vg5000, cycles_per_sample);
        if (ring && i % 441 == 440)
            rewind_ring_poll(vg5000.rewind, vg5000);
    }
}

void seconds(double s, bool ring)
{
    run_samples(int64_t(s * kSoundRate), ring);
}

// MABOOL loaded and started from its tape, then past its title (fire pressed).
bool start_game(const std::string& shared)
{
    if (!rom_load_images(vg5000, (shared + "/roms").c_str()).usable[1])
        return false;
    vg5000.config.rom_version = 1;
    hard_reset(vg5000);
    seconds(3, false);
    if (!tape_load_path(vg5000, (shared + "/tapes/mabool.k7").c_str()) || !vg5000.tape.mounted)
        return false;
    vg5000.tape.write_protected = true;
    input_text(vg5000, tape_autorun_text(vg5000.tape, vg5000.wav_tape));
    while (vg5000.run_state.key_sim_state == KeySimState::text_left)
        key_sim_frame(vg5000);
    seconds(15, false);
    input_key(vg5000, kSpaceKey, 0);
    seconds(0.2, false);
    input_key(vg5000, kSpaceKey, 1);
    return true;
}

// 60 s of the game with the joystick moved every half second, the ring kept.
void play_with_ring()
{
    for (int i = 0; i < 120; i++) {
        input_joystick_byte(vg5000, 0, uint8_t(0xFF & ~(1u << (i / 3 % 5))));
        seconds(0.5, true);
    }
    input_joystick_byte(vg5000, 0, 0xFF);
}

// Emulated seconds per host second flat out for `s` emulated seconds.
double flat_out(double s, bool ring)
{
    const auto start = std::chrono::steady_clock::now();
    seconds(s, ring);
    const double host =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s / host;
}

// Host processor seconds per wall second at `pace` x real time for `wall` seconds, in 10 ms
// ticks (a tick runs its share, then sleeps to its end).
double paced(double pace, double wall, bool ring)
{
    const int64_t per_tick = int64_t(pace * kSoundRate / 100);
    const double cpu0 = cpu_seconds();
    auto next = std::chrono::steady_clock::now();
    const int ticks = int(wall * 100);
    int late = 0;
    for (int t = 0; t < ticks; t++) {
        run_samples(per_tick, ring);
        next += std::chrono::milliseconds(10);
        if (std::chrono::steady_clock::now() > next)
            late++;
        std::this_thread::sleep_until(next);
    }
    if (late > ticks / 10)
        std::printf("  (%d of %d ticks late: the host cannot hold %.0f x)\n", late, ticks, pace);
    return (cpu_seconds() - cpu0) / wall;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string shared = argc > 1 ? argv[1] : "../shared";
    cycles_per_sample = vg5000.config.cpu_khz * 1000 / kSoundRate;
    if (!start_game(shared)) {
        std::fprintf(stderr, "bench_rewind: needs %s/roms/vg5k11.bin and tapes/mabool.k7\n",
                     shared.c_str());
        return 1;
    }

    RewindRing& ring = vg5000.rewind;
    rewind_ring_configure(ring, kRewindEveryFrames, kRewindSeconds, kRewindMemoryMb);
    play_with_ring();
    std::printf("rewind ring, 60 s of MABOOL, a state every %d frames: %zu states over %.1f s, "
                "%.2f MB held (limit %d MB; the newest state %.2f MB whole, the deltas %.2f MB)\n",
                ring.every_frames, ring.entries.size(), rewind_ring_seconds(ring),
                double(rewind_ring_bytes(ring)) / (1 << 20), kRewindMemoryMb,
                double(rewind_ring_bytes(ring) - ring.delta_bytes) / (1 << 20),
                double(ring.delta_bytes) / (1 << 20));

    const double off = flat_out(600, false);
    const double on = flat_out(600, true);
    std::printf("flat out: ring off %.0f x real time, ring on %.0f x (cost %.1f %%)\n", off, on,
                100.0 * (off - on) / off);
    for (const double pace : {1.0, 100.0}) {
        const double wall = 10.0;
        const double cpu_off = paced(pace, wall, false);
        const double cpu_on = paced(pace, wall, true);
        std::printf("at %.0f x real time: host processor %.2f %% busy ring off, %.2f %% ring on "
                    "(cost %.1f %% of the machine's time)\n",
                    pace, 100 * cpu_off, 100 * cpu_on,
                    cpu_off > 0 ? 100.0 * (cpu_on - cpu_off) / cpu_off : 0.0);
    }
    tape_unload(vg5000);
    return 0;
}
