#include "devices/pc_keys.h"

namespace {

// The keys whose Linux number differs from their scan code: the extended keys of the
// navigation block, the right-hand modifiers and two keys of the keypad.
struct EvdevExtended {
    unsigned evdev; // Linux input key number
    unsigned code;  // PC key code with the extended flag
};

constexpr EvdevExtended kEvdevExtended[] = {
    {69, 0x145},  // Num Lock
    {96, 0x11C},  // keypad Enter
    {97, 0x11D},  // right Ctrl
    {98, 0x135},  // keypad /
    {99, 0x137},  // Print Screen
    {100, 0x138}, // right Alt (AltGr)
    {102, 0x147}, // Home
    {103, 0x148}, // Up
    {104, 0x149}, // Page Up
    {105, 0x14B}, // Left
    {106, 0x14D}, // Right
    {107, 0x14F}, // End
    {108, 0x150}, // Down
    {109, 0x151}, // Page Down
    {110, 0x152}, // Insert
    {111, 0x153}, // Delete
    {119, 0x045}, // Pause
    {125, 0x15B}, // left Windows key
    {126, 0x15C}, // right Windows key
    {127, 0x15D}, // Menu key
};

} // namespace

unsigned pc_code_from_evdev(unsigned evdev)
{
    for (const EvdevExtended& e : kEvdevExtended)
        if (e.evdev == evdev)
            return e.code;
    // Escape (1) to F12 (88): the Linux numbers are the set-1 scan codes.
    if (evdev >= 1 && evdev <= 88)
        return evdev;
    return 0;
}
