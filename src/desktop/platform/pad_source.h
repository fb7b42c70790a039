// Where the gamepad set-up reads the game controllers from: the controllers connected, each by
// its GUID and name, their state at this moment, and the names of their inputs. The SDL source
// (joystick_sdl.h) reads the real ones; the tests give one of their own.
//
//   PadSource& pads = sdl_pad_source();
//   for (const PadInfo& p : pads.pads()) pads.read(p.guid, &state);
//   QString name = pads.input_name({PadInputKind::button, 0});   // "a"
#pragma once

#include <string>
#include <vector>

#include "devices/pad_map.h"

struct PadInfo {
    std::string guid; // the controller model's GUID, as SDL writes it (32 hex digits)
    std::string name; // as the controller names itself
    int place = 0;    // its place among the host joysticks: the VG5000 joystick it drives by
                      // default
};

class PadSource {
public:
    virtual ~PadSource() = default;
    // The controllers connected now, in the order they drive the joysticks.
    virtual std::vector<PadInfo> pads() = 0;
    // The state of the controller with this GUID; false (state at rest) when it is gone.
    virtual bool read(const std::string& guid, PadState* state) = 0;
    // The input's name in the standard layout ("dpup", "leftx-"); its code by default.
    virtual std::string input_name(const PadInput& input) { return pad_input_code(input); }
};
