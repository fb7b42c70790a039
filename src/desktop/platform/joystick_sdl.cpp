#include "platform/joystick_sdl.h"

#include <SDL.h>
#include <cstdlib>

#include "devices/keyboard.h"

namespace {

// Movement smaller than this (in 0-65535 units) is not reported, as with a capture threshold.
constexpr int kMoveThreshold = 2000;
// Timer polls between two scans for joysticks plugged in or out.
constexpr int kScanInterval = 500;

struct HostJoystick {
    SDL_Joystick* device; // open device or null
    int x, y;             // last reported position, 0-65535
    bool button;          // last reported state of "any button down"
};

HostJoystick joysticks[2];
bool sdl_ready = false;
int polls_to_scan = 0;

void scan()
{
    for (int n = 0; n < 2; ++n) {
        HostJoystick& j = joysticks[n];
        if (j.device != nullptr && !SDL_JoystickGetAttached(j.device)) {
            SDL_JoystickClose(j.device);
            j = HostJoystick{};
        }
    }
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        bool known = false;
        for (const HostJoystick& j : joysticks)
            known = known || (j.device != nullptr && SDL_JoystickInstanceID(j.device) == id);
        if (known)
            continue;
        for (HostJoystick& j : joysticks) {
            if (j.device == nullptr) {
                j.device = SDL_JoystickOpen(index);
                j.x = j.y = 32767;
                j.button = false;
                break;
            }
        }
    }
}

} // namespace

void joystick_capture()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl_ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (sdl_ready)
        scan();
}

void joystick_poll()
{
    if (!sdl_ready)
        return;
    SDL_JoystickUpdate();
    if (--polls_to_scan < 0) {
        SDL_PumpEvents();
        scan();
        polls_to_scan = kScanInterval;
    }
    for (int n = 0; n < 2; ++n) {
        HostJoystick& j = joysticks[n];
        if (j.device == nullptr)
            continue;
        int x = SDL_JoystickGetAxis(j.device, 0) + 32768;
        int y = SDL_JoystickGetAxis(j.device, 1) + 32768;
        if (std::abs(x - j.x) >= kMoveThreshold || std::abs(y - j.y) >= kMoveThreshold) {
            j.x = x;
            j.y = y;
            joystick_move(n + 1, static_cast<unsigned>(x), static_cast<unsigned>(y));
        }
        bool down = false;
        for (int b = 0, buttons = SDL_JoystickNumButtons(j.device); b < buttons; ++b)
            down = down || SDL_JoystickGetButton(j.device, b) != 0;
        if (down != j.button) {
            j.button = down;
            joystick_button(n + 1, down ? 0 : 1);
        }
    }
}

void joystick_release()
{
    for (HostJoystick& j : joysticks)
        if (j.device != nullptr)
            SDL_JoystickClose(j.device);
    for (HostJoystick& j : joysticks)
        j = HostJoystick{};
    if (sdl_ready)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    sdl_ready = false;
}
