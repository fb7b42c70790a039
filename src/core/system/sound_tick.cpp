// The sound ring's refill, which runs the machine sample by sample.
#include "system/sound_tick.h"

#include <cstring>
#include <mutex>

#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/run_state.h"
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
        // The cycle each sample ends on, counted as the calls of one sample each would ask
        // them: from the cycles asked so far (the clock less the overrun run ahead).
        int64_t ends[kSoundBufferSize];
        int64_t asked = m.machine.cycle_clock - m.machine.overrun;
        const int64_t first = asked;
        for (int i = 0; i < kSoundBufferSize; ++i) {
            asked += next_sample_cycles(m.machine, m.config.cpu_khz);
            ends[i] = asked;
        }
        sound_edges_begin(m.sound_edges, m.machine.sound_level);
        run_cycles(m, static_cast<int32_t>(asked - first));
        size_t cursor = 0;
        for (int i = 0; i < kSoundBufferSize; ++i)
            buffer[i] = sound_sample_value(m.sound_out.volume,
                                           sound_edges_level_at(m.sound_edges, cursor, ends[i]));
        sound_edges_end(m.sound_edges);
    }

    {
        std::lock_guard<std::mutex> guard(m.sound_out.lock);
        m.sound_out.free_count -= 1;
    }
    m.sound_out.next = (b + 1) % kSoundBuffers;
}

void sound_level_change(Vg5000& m, bool level)
{
    if (level == m.machine.sound_level)
        return;
    m.machine.sound_level = level;
    sound_edges_note(m.sound_edges, run_clock_now(m.run_state, m.cpu, m.machine));
}
