// The desktop program's pacing at real time: its emulation loop (RunLoop, a Qt timer refilling
// the sound ring every 10 ms) runs BASIC 1.1 at its prompt with the sound going to an SDL audio
// device (the host's, else SDL's dummy driver, which plays at the device's rate without sound)
// for SECONDS (60 by default) after 3 s to settle. Emulated time is counted in the processor
// cycles the machine ran (Machine.cycle_clock over the clock's cycles per second), the device's
// time in the samples it played (the buffers it finished, over 22,050 Hz); the line printed is
// emulated seconds per device second, and per host second by the monotonic clock. At real
// time both should be 1.000.
// argv[1]: the shared data directory (its roms/ holds vg5k11.bin); argv[2]: SECONDS.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include <SDL.h>

#include "app/run_loop.h"
#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "platform/sound_sdl.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/vg5000.h"

namespace {

constexpr int kSettleMs = 3000; // from the start to the first reading

// One reading of the two clocks and the host's.
struct Reading {
    int64_t cycles;  // the processor's cycles run
    int64_t samples; // samples the device finished playing
    qint64 host_ns;  // the monotonic clock
};

// Buffers filled so far: counted from the ring's next buffer and how many times it went round.
int64_t filled_buffers = 0;
int32_t last_next = 0;

void count_filled()
{
    const int32_t next = sound_out.next;
    filled_buffers += (next - last_next + kSoundBuffers) % kSoundBuffers;
    last_next = next;
}

int32_t free_buffers()
{
    std::lock_guard<std::mutex> guard(sound_out.lock);
    return sound_out.free_count;
}

// The clocks, read when the device has just finished a buffer after the loop had filled the
// whole queue: no buffer is half played and the queue holds as many buffers (all but one) at
// every reading, so that the cycles counted between two readings made exactly the samples the
// device played between them.
Reading read_clocks(const QElapsedTimer& host)
{
    count_filled();
    const int64_t finished = filled_buffers - (kSoundBuffers - 1);
    return {machine.cycle_clock, finished * kSoundBufferSize, host.nsecsElapsed()};
}

// Looks at the ring every millisecond, between the loop's ticks; `take` is called once at the
// first moment as above after it is armed.
struct Reader {
    bool armed = false;
    bool full = false; // the queue was seen full since the last finished buffer
    std::function<void()> take;
    void poll()
    {
        count_filled();
        const int32_t free = free_buffers();
        if (free == 0) {
            full = true;
            return;
        }
        if (armed && full && free == 1) {
            armed = false;
            take();
        }
        full = false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pacing SHARED_DIR [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    QCoreApplication app(argc, argv);
    const std::string roms = std::string(argv[1]) + "/roms";
    if (!rom_load_images(vg5000, roms.c_str()).usable[1]) {
        std::fprintf(stderr, "bench_pacing: no BASIC 1.1 ROM in %s\n", roms.c_str());
        return 1;
    }
    config.rom_version = 1;
    hard_reset(vg5000);

    bool opened = sound_device_open(sound_out);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!opened) {
        // No device on this host: SDL's dummy driver consumes the samples at the same rate.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = sound_device_open(sound_out);
        driver = SDL_GetCurrentAudioDriver();
    }
    if (!opened) {
        std::fprintf(stderr, "bench_pacing: no audio device, not even SDL's dummy one\n");
        return 1;
    }

    RunLoop loop(vg5000, nullptr);
    QElapsedTimer host;
    host.start();
    Reading first{};
    // The ring is looked at often enough to count every buffer filled (at most three a tick)
    // and to catch the moments when the device has just finished one.
    Reader reader;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] { reader.poll(); });
    poll.start(1);
    bool have_first = false;
    QTimer::singleShot(kSettleMs, [&] {
        reader.take = [&] {
            first = read_clocks(host);
            have_first = true;
        };
        reader.armed = true;
    });
    QTimer::singleShot(kSettleMs + seconds * 1000, [&] {
        reader.take = [&] {
            const Reading last = read_clocks(host);
            const double emulated =
                double(last.cycles - first.cycles) / (double(config.cpu_khz) * 1000.0);
            const double device = double(last.samples - first.samples) / kSoundRate;
            const double wall = double(last.host_ns - first.host_ns) / 1e9;
            std::printf("bench_pacing: %d kHz, %s audio, %.3f s on the host: %.4f s emulated, "
                        "%.4f s played; %.5f emulated s per device s, %.5f per host s\n",
                        config.cpu_khz, driver != nullptr ? driver : "?", wall, emulated, device,
                        emulated / device, emulated / wall);
            app.quit();
        };
        reader.armed = have_first;
        if (!have_first) {
            std::fprintf(stderr, "bench_pacing: the queue was never seen full\n");
            app.exit(1);
        }
    });
    loop.start();
    app.exec();
    loop.stop();
    sound_device_close(sound_out);
    return 0;
}
