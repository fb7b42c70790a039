#include "platform/sound_sdl.h"

#include <SDL.h>

#include "devices/sound_out.h"

namespace {

// The host's one audio device (a host resource, per process).
SDL_AudioDeviceID audio_device = 0;

// SDL's audio thread: plays the buffers queued in `ring` (the SoundOut the device was opened
// on) and counts the finished ones.
void SDLCALL fill_audio(void* ring, Uint8* stream, int length)
{
    sound_device_fill(*static_cast<SoundOut*>(ring), stream, length);
}

} // namespace

bool sound_device_open(SoundOut& ring)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sound_init(ring, false);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSoundRate;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = kSoundBufferSize;
    want.callback = fill_audio;
    want.userdata = &ring;
    SDL_AudioSpec have{};
    sound_init(ring, true);
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_device == 0) {
        sound_init(ring, false);
        return false;
    }
    SDL_PauseAudioDevice(audio_device, 0);
    return true;
}

void sound_device_close(SoundOut& ring)
{
    if (audio_device != 0) {
        SDL_CloseAudioDevice(audio_device);
        audio_device = 0;
    }
    sound_use_clock(ring);
}

void sound_device_mute(SoundOut& ring, bool on)
{
    if (audio_device == 0) {
        if (!on)
            sound_init(ring, false); // clock pacing starts again from now, with no debt
        return;
    }
    if (on) {
        SDL_PauseAudioDevice(audio_device, 1);
        return;
    }
    SDL_LockAudioDevice(audio_device);
    sound_init(ring, ring.device_open);
    SDL_UnlockAudioDevice(audio_device);
    SDL_PauseAudioDevice(audio_device, 0);
}
