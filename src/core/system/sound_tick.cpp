// The sound ring's refill, which runs the machine sample by sample.
#include "system/sound_tick.h"

#include <cstring>
#include <mutex>

#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "system/vg5000.h"

void sound_tick()
{
    if (!sound_out.device_open)
        sound_credit_from_clock(sound_out);
    {
        std::lock_guard<std::mutex> guard(sound_out.lock);
        if (sound_out.free_count <= 0) // every buffer is still queued at the device
            return;
    }

    const int32_t cycles_per_sample = config.cpu_khz * 1000 / kSoundRate;
    const int32_t b = sound_out.next;
    uint8_t* buffer = sound_out.buffers[b];

    if (run_state.paused) {
        std::memset(buffer, kSoundSilence, kSoundBufferSize);
        if (--sound_out.paused_countdown < 0) {
            front_end.screen_present();
            sound_out.paused_countdown = 10;
        }
    } else {
        for (int i = 0; i < kSoundBufferSize; ++i) {
            run_cycles(cycles_per_sample);
            buffer[i] = sound_sample_value(sound_out.volume, machine.sound_level);
        }
    }

    {
        std::lock_guard<std::mutex> guard(sound_out.lock);
        sound_out.free_count -= 1;
    }
    sound_out.next = (b + 1) % kSoundBuffers;
}
