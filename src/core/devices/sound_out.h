// The one-bit sound output played as 8-bit mono samples at 22,050 Hz, and the pacing of the
// emulation by the audio device: the machine runs only to refill a buffer the device has
// finished. Eight buffers of 512 samples circulate between sound_tick (system/sound_tick.h,
// main thread) and the device (its own thread), which only plays them in order and counts the
// finished ones.
//
// The device itself is the front end's (SDL in the desktop program); this file holds the
// buffers and the free count under its lock. Without a device the free count is credited from
// a monotonic clock at the same rate, so the emulation never stalls.
//
// Functions: sound_init, sound_sample_value, sound_device_fill, sound_use_clock,
// sound_credit_from_clock.
//
//   sound_init(m.sound_out, true);            // the device opened: it drives the pacing
//   sound_device_fill(m.sound_out, stream, len);   // on the device's thread
//   sound_use_clock(m.sound_out);             // the device was lost: the clock paces
#pragma once

#include <cstdint>
#include <mutex>

constexpr int kSoundRate = 22050;      // samples per second
constexpr int kSoundBuffers = 8;       // buffers circulating between program and device
constexpr int kSoundBufferSize = 512;  // samples per buffer
constexpr uint8_t kSoundSilence = 128; // unsigned 8-bit PCM zero
constexpr int32_t kVolumeMax = 8;      // loudest volume factor
constexpr int32_t kVolumeDefault = 4;  // volume of a first start

struct SoundOut {
    uint8_t buffers[kSoundBuffers][kSoundBufferSize]; // unsigned 8-bit PCM samples
    int32_t free_count;       // buffers not queued at the device; guarded by `lock`
    int32_t next;             // the buffer to fill next (ring order = submission order)
    int32_t paused_countdown; // paused buffers until the next screen presentation
    bool device_open;         // false: the free count is credited from the clock instead
    // Device thread only: the buffer being played and the next sample in it.
    int32_t playing;
    int32_t play_offset;
    // Clock pacing without a device: when it started and how many buffers it has credited.
    int64_t clock_start_ns;
    int64_t clock_credited;
    int32_t volume = kVolumeDefault; // sound level factor 0-kVolumeMax; the settings file keeps it
    std::mutex lock;                 // guards free_count
};

// Resets the ring (all buffers free). `device_open` says whether a device will consume them.
void sound_init(SoundOut& sound_out, bool device_open);
// Without a device: credits the buffers a device would have finished since the clock
// started. Credit beyond the eight buffers is dropped, as a device that ran dry would not
// catch up.
void sound_credit_from_clock(SoundOut& sound_out);
// 128 + 15 * volume * level.
uint8_t sound_sample_value(int32_t volume, int32_t level);
// Device thread: copies `length` samples of the queued buffers into `stream` (silence when none
// is queued) and counts every buffer it finishes as free.
void sound_device_fill(SoundOut& sound_out, uint8_t* stream, int length);
// Switches to clock pacing (the device failed or was lost).
void sound_use_clock(SoundOut& sound_out);
