// Game controllers on the VG5000 joysticks: which inputs of a host controller (buttons, and
// the halves of its axes past a threshold) stand for each of a joystick's six inputs (north,
// east, south, west, button 1, button 2, the bits 0-5 of its byte), the bits a controller's
// state gives, and the mapping as one line of text for the preferences file. The indexes are
// those of the standard controller layout (buttons A, B, X, Y, ..., the d-pad at 11-14; axes
// left stick x and y, right stick x and y, the two triggers).
//
// Functions: pad_map_default, pad_input_active, pad_map_bits, pad_first_active, pad_apply,
// pad_map_text, pad_map_from_text, pad_input_code.
//
//   PadMap map = pad_map_default(0);             // d-pad and left stick, A and B, joystick 0
//   uint8_t bits = pad_map_bits(map, state);     // bit 0 north ... bit 5 button 2
//   pad_apply(keys, map.joystick, old_bits, bits);   // onto the joystick byte, as keys would
#pragma once

#include <cstdint>
#include <string>

struct KeyWiring;

constexpr int kPadButtonCount = 32;         // buttons a controller's state holds
constexpr int kPadAxisCount = 8;            // axes a controller's state holds
constexpr int kPadOutputCount = 6;          // north, east, south, west, button 1, button 2
constexpr int kPadInputsPerOutput = 2;      // inputs that may stand for one output
constexpr int kPadDefaultThreshold = 16384; // an axis half past half way counts as pushed
constexpr int kPadThresholdMin = 1000;      // thresholds a mapping may hold
constexpr int kPadThresholdMax = 32000;

// The standard layout's buttons and axes the default mapping uses.
constexpr int kPadButtonA = 0, kPadButtonB = 1, kPadButtonX = 2, kPadButtonY = 3;
constexpr int kPadDpadUp = 11, kPadDpadDown = 12, kPadDpadLeft = 13, kPadDpadRight = 14;
constexpr int kPadAxisLeftX = 0, kPadAxisLeftY = 1;

enum class PadInputKind : uint8_t {
    none,          // stands for nothing
    button,        // button `index` held
    axis_negative, // axis `index` at or below -threshold (left, up)
    axis_positive, // axis `index` at or above +threshold (right, down, a trigger pulled)
};

struct PadInput {
    PadInputKind kind = PadInputKind::none;
    uint8_t index = 0; // button or axis number
    bool operator==(const PadInput&) const = default;
};

struct PadMap {
    int joystick = 0;                     // the VG5000 joystick driven: 0 or 1
    int threshold = kPadDefaultThreshold; // axis distance from the centre that counts, 1-32767
    PadInput inputs[kPadOutputCount][kPadInputsPerOutput]; // per output (bit), either input
};

// A controller's inputs at one moment.
struct PadState {
    bool buttons[kPadButtonCount] = {}; // held
    int16_t axes[kPadAxisCount] = {};   // -32768 to 32767, 0 at rest (triggers 0 to 32767)
};

// D-pad and left stick for the directions, A or X button 1, B or Y button 2.
PadMap pad_map_default(int joystick);
// True when `input` is held or pushed past `threshold` in `state`; none never is.
bool pad_input_active(const PadInput& input, const PadState& state, int threshold);
// Bit n set when either input of output n is active.
uint8_t pad_map_bits(const PadMap& map, const PadState& state);
// The first input (buttons, then axes) active in `state` and not already in `rest`, for a
// mapping made by pressing; kind none when there is none.
PadInput pad_first_active(const PadState& state, const PadState& rest, int threshold);
// The VG5000 joystick `joystick` (0 or 1) goes from bits `was` to `now`: the inputs that
// changed are pressed or released as the key map's joystick entries are.
void pad_apply(const KeyWiring& keys, int joystick, uint8_t was, uint8_t now);
// "b11", "a1-", "a0+", "-": an input as the text names it.
std::string pad_input_code(const PadInput& input);
// "joystick=0 threshold=16384 north=b11,a1- east=b14,a0+ south=b12,a1+ west=b13,a0-
// button1=b0,b2 button2=b1,b3" (one line).
std::string pad_map_text(const PadMap& map);
// Reads a line pad_map_text wrote; every field must be there and valid, else false and `map`
// stays as it was.
bool pad_map_from_text(const std::string& text, PadMap* map);
