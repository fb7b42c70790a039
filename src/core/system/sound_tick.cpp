// The sound ring's refill, which runs the machine sample by sample.
#include "system/sound_tick.h"

#include <cstring>
#include <mutex>

#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

void sound_tick(Vg5000& m)
{
    if (!m.sound_out.device_open)
        sound_credit_from_clock(m.sound_out);
    {
        std::lock_guard<std::mutex> guard(m.sound_out.lock);
        if (m.sound_out.free_count <= 0) // every buffer is still queued at the device
            return;
    }

    const int32_t b = m.sound_out.next;
    uint8_t* buffer = m.sound_out.buffers[b];

    if (m.run_state.paused) {
        std::memset(buffer, kSoundSilence, kSoundBufferSize);
        if (--m.sound_out.paused_countdown < 0) {
            front_end_screen_present(*m.front_end);
            m.sound_out.paused_countdown = 10;
        }
    } else {
        for (int i = 0; i < kSoundBufferSize; ++i) {
            run_sample(m);
            buffer[i] = sound_sample_value(m.sound_out.volume, m.machine.sound_level);
        }
    }

    {
        std::lock_guard<std::mutex> guard(m.sound_out.lock);
        m.sound_out.free_count -= 1;
    }
    m.sound_out.next = (b + 1) % kSoundBuffers;
}
