// Host joysticks and game controllers (SDL) on the two VG5000 joysticks, polled from the main
// timer. A device SDL knows as a game controller goes through its mapping (pad_map.h): the
// one set for its GUID (joystick_set_pad_map), else the default on the joystick of its place
// (first 0, second 1). Any other joystick feeds joystick_move with its first two axes (brought
// to 0-65535) and joystick_button with any button. A device plugged in later is picked up by
// the next scan.
//
//   joystick_capture(m);                      // start-up: the devices drive m's joysticks
//   joystick_set_pad_map(guid, map);          // a mapping from the preferences or the set-up
//   joystick_poll(m);                         // every few milliseconds: m's joysticks
//   joystick_release(m);                      // exit: what they held on m is let go
#pragma once

#include <string>

#include "devices/pad_map.h"
#include "platform/pad_source.h"

struct Vg5000;

// Opens the host devices; those unplugged meanwhile let go of what they held on `m`.
void joystick_capture(Vg5000& m);
// Reads the host devices and moves the joysticks of `m`.
void joystick_poll(Vg5000& m);
// Closes the host devices; what they held on `m` is let go.
void joystick_release(Vg5000& m);
// The mapping of every controller with this GUID from now on.
void joystick_set_pad_map(const std::string& guid, const PadMap& map);
// The mapping a controller with this GUID at place `place` (0 or 1) uses.
PadMap joystick_pad_map(const std::string& guid, int place);
// The connected game controllers for the set-up page.
PadSource& sdl_pad_source();
