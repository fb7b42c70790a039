/*
 * Moves the ring's buffers from queued back to free, either as a device takes their samples or as
 * elapsed time says it would have. Both paths raise free_count under the lock, and the queued
 * number is kSoundBuffers minus it. sound_init comes first, as it sets the ring position and the
 * clock's start.
 */
#include "devices/sound_out.h"

#include <chrono>
#include <cstring>

namespace {

int64_t now_ns()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void sound_credit_from_clock(SoundOut& sound_out)
{
    // Counted from the start each time, so rounding does not build up: one second gives 22050 /
    // 512, or 43 whole buffers.
    int64_t due =
        (now_ns() - sound_out.clock_start_ns) * kSoundRate / kSoundBufferSize / 1000000000;
    int64_t owed = due - sound_out.clock_credited;
    if (owed <= 0)
        return;
    // Takes the full amount even when the cap below drops some, so dropped credit is not paid
    // later.
    sound_out.clock_credited = due;
    std::lock_guard<std::mutex> guard(sound_out.lock);
    int64_t count = sound_out.free_count + owed;
    sound_out.free_count = count > kSoundBuffers ? kSoundBuffers : static_cast<int32_t>(count);
}

void sound_init(SoundOut& sound_out, bool device_open)
{
    std::lock_guard<std::mutex> guard(sound_out.lock);
    std::memset(sound_out.buffers, kSoundSilence, sizeof sound_out.buffers);
    sound_out.free_count = kSoundBuffers;
    sound_out.next = 0;
    sound_out.paused_countdown = 0;
    sound_out.device_open = device_open;
    sound_out.playing = 0;
    sound_out.play_offset = 0;
    sound_out.clock_start_ns = now_ns();
    sound_out.clock_credited = 0;
}

void sound_use_clock(SoundOut& sound_out)
{
    sound_out.device_open = false;
    sound_out.clock_start_ns = now_ns();
    sound_out.clock_credited = 0;
}

uint8_t sound_sample_value(int32_t volume, int32_t level)
{
    // At level 1, volume 4 gives 188 and volume 8 gives 248, still within a byte.
    return static_cast<uint8_t>(kSoundSilence + 15 * volume * level);
}

void sound_device_fill(SoundOut& sound_out, uint8_t* stream, int length)
{
    int done = 0;
    while (done < length) {
        int32_t queued;
        {
            std::lock_guard<std::mutex> guard(sound_out.lock);
            queued = kSoundBuffers - sound_out.free_count;
        }
        if (queued <= 0) { // ran dry: silence until the program catches up
            std::memset(stream + done, kSoundSilence, length - done);
            return;
        }
        int chunk = kSoundBufferSize - sound_out.play_offset;
        if (chunk > length - done)
            chunk = length - done;
        std::memcpy(stream + done, sound_out.buffers[sound_out.playing] + sound_out.play_offset,
                    chunk);
        done += chunk;
        // The offset outlasts the call: from 0, a request for 700 samples copies 512, then 188,
        // and the next call resumes at 188.
        sound_out.play_offset += chunk;
        if (sound_out.play_offset == kSoundBufferSize) {
            sound_out.play_offset = 0;
            sound_out.playing = (sound_out.playing + 1) % kSoundBuffers;
            // Freed only once fully copied, so the copy above runs without the lock.
            std::lock_guard<std::mutex> guard(sound_out.lock);
            sound_out.free_count += 1;
        }
    }
}
