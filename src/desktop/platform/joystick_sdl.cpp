/*
 * Keeps up to two SDL devices open, one per place in a shared array, and turns their state into
 * input on the VG5000. Capture starts SDL and scans once; each poll then refreshes SDL, rescans
 * from time to time and sends each open place down one of two paths: controllers go through a
 * mapping to joystick bits, other joysticks give a position and one button. Both paths remember
 * what they last sent and work from the difference. The set-up page's source reads the same open
 * devices, so it lists none before capture has run.
 */
#include "platform/joystick_sdl.h"

#include <SDL.h>
#include <cstdlib>
#include <map>

#include "devices/keyboard.h"
#include "system/key_wiring.h"
#include "system/replay_input.h"
#include "system/vg5000.h"

namespace {

// Movement smaller than this (in 0-65535 units) is not reported, as with a capture threshold.
constexpr int kMoveThreshold = 2000;
// Timer polls between two scans for joysticks plugged in or out.
constexpr int kScanInterval = 500;

// One place, free while `device` is null. A non-null `pad` decides both how the place is polled
// and how it is closed.
struct HostJoystick {
    SDL_Joystick* device;    // open device or null
    SDL_GameController* pad; // the same device as a game controller, or null
    std::string guid;        // the device's GUID
    int x, y;                // plain joystick: last reported position, 0-65535
    bool button;             // plain joystick: last reported state of "any button down"
    int joystick;            // controller: the VG5000 joystick it drives now
    uint8_t bits;            // controller: the bits it holds down on that joystick
};

HostJoystick joysticks[2];
std::map<std::string, PadMap> pad_maps; // mappings set by GUID
bool sdl_ready = false;
int polls_to_scan = 0;

std::string guid_text(SDL_JoystickGUID guid)
{
    // 32 hex digits and the terminating zero.
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

// What the controller's inputs are now.
PadState pad_state(SDL_GameController* pad)
{
    PadState s;
    // Bounded by both counts, since SDL's and the mapping's may differ; entries SDL does not fill
    // keep their PadState defaults.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < kPadButtonCount; ++b)
        s.buttons[b] =
            SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) != 0;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX && a < kPadAxisCount; ++a)
        s.axes[a] = SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a));
    return s;
}

// Lets go of what a controller held on its joystick of `m`.
void release_pad(Vg5000& m, HostJoystick& j)
{
    if (j.pad != nullptr && j.bits != 0)
        pad_apply(key_wiring(m), j.joystick, j.bits, 0);
    j.bits = 0;
}

void close_device(Vg5000& m, HostJoystick& j)
{
    // Must come before the reset below, which forgets the held bits and the joystick they are held
    // on.
    release_pad(m, j);
    if (j.pad != nullptr)
        SDL_GameControllerClose(j.pad); // closes its joystick too
    else if (j.device != nullptr)
        SDL_JoystickClose(j.device);
    // Null pointers mark the place as free for the next scan.
    j = HostJoystick{};
}

// Detached devices are closed first, so that a device found in the same scan can take the freed
// place. With both places taken, a further device stays unopened until a later scan finds room.
void scan(Vg5000& m)
{
    for (HostJoystick& j : joysticks)
        if (j.device != nullptr && !SDL_JoystickGetAttached(j.device))
            close_device(m, j);
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        // An index can shift when devices come and go; the instance ID stays with one connection,
        // so it tells whether the device is already open.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        bool known = false;
        for (const HostJoystick& j : joysticks)
            known = known || (j.device != nullptr && SDL_JoystickInstanceID(j.device) == id);
        if (known)
            continue;
        for (int place = 0; place < 2; ++place) {
            HostJoystick& j = joysticks[place];
            if (j.device != nullptr)
                continue;
            j = HostJoystick{};
            if (SDL_IsGameController(index)) {
                j.pad = SDL_GameControllerOpen(index);
                j.device = j.pad != nullptr ? SDL_GameControllerGetJoystick(j.pad) : nullptr;
            }
            // Also reached when opening as a controller failed: `pad` is then null and the device
            // is polled as a plain joystick.
            if (j.device == nullptr)
                j.device = SDL_JoystickOpen(index);
            if (j.device != nullptr)
                j.guid = guid_text(SDL_JoystickGetGUID(j.device));
            // The centre, so a stick at rest (axis 0, brought to 32768) differs by 1 and reports
            // nothing.
            j.x = j.y = 32767;
            j.joystick = place;
            break;
        }
    }
}

// The mapping is looked up at every poll, so a newly set one works at once. If it moves the
// controller from joystick 0 to 1 while bits 0x10 are down, they are released on 0 first, then
// pressed on 1 as a change from 0 to 0x10; otherwise they would stay held on 0.
void poll_pad(Vg5000& m, HostJoystick& j, int place)
{
    const PadMap map = joystick_pad_map(j.guid, place);
    if (map.joystick != j.joystick)
        release_pad(m, j);
    j.joystick = map.joystick;
    const uint8_t bits = pad_map_bits(map, pad_state(j.pad));
    pad_apply(key_wiring(m), j.joystick, j.bits, bits);
    j.bits = bits;
}

void poll_joystick(Vg5000& m, HostJoystick& j, int place)
{
    // SDL axes run from -32768 to 32767, so the sum runs from 0 to 65535.
    int x = SDL_JoystickGetAxis(j.device, 0) + 32768;
    int y = SDL_JoystickGetAxis(j.device, 1) + 32768;
    // Compared with the last reported position, not the last poll, so slow movement adds up until
    // it is reported. One axis over the threshold reports both.
    if (std::abs(x - j.x) >= kMoveThreshold || std::abs(y - j.y) >= kMoveThreshold) {
        j.x = x;
        j.y = y;
        input_joystick_move(m, place + 1, static_cast<unsigned>(x), static_cast<unsigned>(y));
    }
    bool down = false;
    for (int b = 0, buttons = SDL_JoystickNumButtons(j.device); b < buttons; ++b)
        down = down || SDL_JoystickGetButton(j.device, b) != 0;
    if (down != j.button) {
        j.button = down;
        // The line is active low here: 0 is passed for pressed, 1 for released.
        input_joystick_button(m, place + 1, down ? 0 : 1);
    }
}

// Holds no state of its own: it looks at the places that scan fills, and skips plain joysticks
// because they have no mapping to set up.
class SdlPadSource : public PadSource {
public:
    std::vector<PadInfo> pads() override
    {
        std::vector<PadInfo> list;
        for (int place = 0; place < 2; ++place) {
            const HostJoystick& j = joysticks[place];
            if (j.pad != nullptr) {
                const char* name = SDL_GameControllerName(j.pad);
                list.push_back({j.guid, name != nullptr ? name : j.guid, place});
            }
        }
        return list;
    }
    bool read(const std::string& guid, PadState* state) override
    {
        *state = PadState{};
        for (const HostJoystick& j : joysticks)
            if (j.pad != nullptr && j.guid == guid) {
                // Refreshes the state here, so a reading does not depend on when the timer last
                // polled.
                SDL_GameControllerUpdate();
                *state = pad_state(j.pad);
                return true;
            }
        return false;
    }
    std::string input_name(const PadInput& input) override
    {
        const char* name = nullptr;
        if (input.kind == PadInputKind::button && input.index < SDL_CONTROLLER_BUTTON_MAX)
            name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(input.index));
        else if (input.kind != PadInputKind::none && input.kind != PadInputKind::button &&
                 input.index < SDL_CONTROLLER_AXIS_MAX)
            name = SDL_GameControllerGetStringForAxis(
                static_cast<SDL_GameControllerAxis>(input.index));
        // Inputs without an SDL name, kind none included, show their code instead.
        if (name == nullptr)
            return pad_input_code(input);
        std::string text = name;
        if (input.kind == PadInputKind::axis_negative)
            text += "-";
        else if (input.kind == PadInputKind::axis_positive)
            text += "+";
        return text;
    }
};

} // namespace

void joystick_capture(Vg5000& m)
{
    // SDL otherwise ignores joystick input while the program has no focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure the flag stays false and every later poll returns at once.
    sdl_ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (sdl_ready)
        scan(m);
}

void joystick_poll(Vg5000& m)
{
    if (!sdl_ready)
        return;
    SDL_JoystickUpdate();
    // Starting from 0, the first poll scans again; after the reset to 500 the counter goes below
    // zero on the 501st poll.
    if (--polls_to_scan < 0) {
        SDL_PumpEvents();
        scan(m);
        polls_to_scan = kScanInterval;
    }
    for (int n = 0; n < 2; ++n) {
        HostJoystick& j = joysticks[n];
        if (j.pad != nullptr)
            poll_pad(m, j, n);
        else if (j.device != nullptr)
            poll_joystick(m, j, n);
    }
}

// Devices are closed while SDL still runs, since their handles do not outlive the subsystem.
void joystick_release(Vg5000& m)
{
    for (HostJoystick& j : joysticks)
        close_device(m, j);
    if (sdl_ready)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sdl_ready = false;
}

void joystick_set_pad_map(const std::string& guid, const PadMap& map)
{
    pad_maps[guid] = map;
}

PadMap joystick_pad_map(const std::string& guid, int place)
{
    auto it = pad_maps.find(guid);
    return it != pad_maps.end() ? it->second : pad_map_default(place);
}

PadSource& sdl_pad_source()
{
    static SdlPadSource source;
    return source;
}
