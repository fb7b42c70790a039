// Game controller mappings onto the VG5000 joysticks.
#include "devices/pad_map.h"

#include <cstdlib>
#include <sstream>

#include "devices/keyboard.h"

namespace {

// The outputs' names in the text, in bit order.
constexpr const char* kOutputNames[kPadOutputCount] = {"north", "east",    "south",
                                                       "west",  "button1", "button2"};

PadInput button(int n)
{
    return {PadInputKind::button, static_cast<uint8_t>(n)};
}
// Like button(), narrows n to the 8-bit index without a check, so callers must pass a number
// already in range.
PadInput axis(int n, bool positive)
{
    return {positive ? PadInputKind::axis_positive : PadInputKind::axis_negative,
            static_cast<uint8_t>(n)};
}

// A whole decimal number in [low, high]; false for anything else.
bool parse_number(const std::string& s, int low, int high, int* value)
{
    // With at most six digits, atoi cannot overflow an int.
    if (s.empty() || s.size() > 6)
        return false;
    // Digits only, so signs and spaces are refused, while leading zeros pass: "007" reads as 7.
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    const int v = std::atoi(s.c_str());
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

// The reverse of pad_input_code. *input is written only when the whole of s is valid.
bool parse_input(const std::string& s, PadInput* input)
{
    if (s == "-") {
        *input = PadInput{};
        return true;
    }
    int n = 0;
    // && runs the assignment only after the number has parsed; the comma then makes the expression
    // true. "b31" is the highest button accepted.
    if (s.size() >= 2 && s[0] == 'b')
        return parse_number(s.substr(1), 0, kPadButtonCount - 1, &n) && (*input = button(n), true);
    // The digits lie between the first and last characters: "a1-" gives "1", and the sign picks
    // the half of the axis.
    if (s.size() >= 3 && s[0] == 'a' && (s.back() == '+' || s.back() == '-'))
        return parse_number(s.substr(1, s.size() - 2), 0, kPadAxisCount - 1, &n) &&
               (*input = axis(n, s.back() == '+'), true);
    return false;
}

} // namespace

PadMap pad_map_default(int joystick)
{
    PadMap map;
    // Any number other than 1 selects joystick 0.
    map.joystick = joystick == 1 ? 1 : 0;
    // The row number is the output's bit, so the rows must stay in the order of kOutputNames.
    const PadInput defaults[kPadOutputCount][kPadInputsPerOutput] = {
        {button(kPadDpadUp), axis(kPadAxisLeftY, false)},
        {button(kPadDpadRight), axis(kPadAxisLeftX, true)},
        {button(kPadDpadDown), axis(kPadAxisLeftY, true)},
        {button(kPadDpadLeft), axis(kPadAxisLeftX, false)},
        {button(kPadButtonA), button(kPadButtonX)},
        {button(kPadButtonB), button(kPadButtonY)},
    };
    for (int o = 0; o < kPadOutputCount; ++o)
        for (int i = 0; i < kPadInputsPerOutput; ++i)
            map.inputs[o][i] = defaults[o][i];
    return map;
}

// The index is checked before each array access, since its 8 bits can exceed both arrays. The
// threshold must be above 0, or a centred axis would count as pushed both ways.
bool pad_input_active(const PadInput& input, const PadState& state, int threshold)
{
    switch (input.kind) {
    case PadInputKind::button:
        return input.index < kPadButtonCount && state.buttons[input.index];
    case PadInputKind::axis_negative:
        return input.index < kPadAxisCount && state.axes[input.index] <= -threshold;
    case PadInputKind::axis_positive:
        return input.index < kPadAxisCount && state.axes[input.index] >= threshold;
    case PadInputKind::none:
        break;
    }
    return false;
}

uint8_t pad_map_bits(const PadMap& map, const PadState& state)
{
    uint8_t bits = 0;
    for (int o = 0; o < kPadOutputCount; ++o)
        for (const PadInput& in : map.inputs[o])
            if (pad_input_active(in, state, map.threshold))
                bits |= static_cast<uint8_t>(1u << o);
    return bits;
}

PadInput pad_first_active(const PadState& state, const PadState& rest, int threshold)
{
    for (int b = 0; b < kPadButtonCount; ++b)
        if (state.buttons[b] && !rest.buttons[b])
            return button(b);
    for (int a = 0; a < kPadAxisCount; ++a)
        for (bool positive : {false, true}) {
            const PadInput in = axis(a, positive);
            // An input already active in rest is passed over, so an axis that sits past the
            // threshold when untouched is not picked.
            if (pad_input_active(in, state, threshold) && !pad_input_active(in, rest, threshold))
                return in;
        }
    return PadInput{};
}

void pad_apply(const KeyWiring& keys, int joystick, uint8_t was, uint8_t now)
{
    if (joystick != 0 && joystick != 1)
        return;
    for (int o = 0; o < kPadOutputCount; ++o) {
        const uint8_t bit = static_cast<uint8_t>(1u << o);
        // Only changed bits send an event, so an unchanged input does not disturb what the
        // keyboard did to the same latch. From 0x01 to 0x03 on joystick 1, only bit 1 differs: key
        // index 63 + 6 + 1 = 70 is pressed.
        if ((was ^ now) & bit)
            key_event(keys, kMatrixKeyCount + joystick * kPadOutputCount + o, (now & bit) ? 0 : 1);
    }
}

std::string pad_input_code(const PadInput& input)
{
    switch (input.kind) {
    case PadInputKind::button:
        return "b" + std::to_string(input.index);
    case PadInputKind::axis_negative:
        return "a" + std::to_string(input.index) + "-";
    case PadInputKind::axis_positive:
        return "a" + std::to_string(input.index) + "+";
    case PadInputKind::none:
        break;
    }
    return "-";
}

std::string pad_map_text(const PadMap& map)
{
    std::string text =
        "joystick=" + std::to_string(map.joystick) + " threshold=" + std::to_string(map.threshold);
    for (int o = 0; o < kPadOutputCount; ++o) {
        text += std::string(" ") + kOutputNames[o] + "=";
        for (int i = 0; i < kPadInputsPerOutput; ++i)
            text += (i ? "," : "") + pad_input_code(map.inputs[o][i]);
    }
    return text;
}

// Fields may come in any order, separated by white space. They are gathered in a local map, which
// is copied out only once all have been accepted.
bool pad_map_from_text(const std::string& text, PadMap* map)
{
    std::istringstream words(text);
    std::string word;
    PadMap read;
    int seen = 0; // bits: 0 joystick, 1 threshold, 2-7 the outputs
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        int field = -1;
        if (key == "joystick") {
            field = 0;
            if (!parse_number(value, 0, 1, &read.joystick))
                return false;
        } else if (key == "threshold") {
            field = 1;
            if (!parse_number(value, kPadThresholdMin, kPadThresholdMax, &read.threshold))
                return false;
        } else {
            for (int o = 0; o < kPadOutputCount; ++o)
                if (key == kOutputNames[o])
                    field = 2 + o;
            if (field < 0)
                return false;
            // Splits at the first comma; a third input stays in the second part, which parse_input
            // then refuses.
            const size_t comma = value.find(',');
            if (comma == std::string::npos ||
                !parse_input(value.substr(0, comma), &read.inputs[field - 2][0]) ||
                !parse_input(value.substr(comma + 1), &read.inputs[field - 2][1]))
                return false;
        }
        if (seen & (1 << field))
            return false; // a field twice
        seen |= 1 << field;
    }
    // Eight fields make the full mask (1 << 8) - 1 = 0xFF; a missing one leaves its bit clear.
    if (seen != (1 << (2 + kPadOutputCount)) - 1)
        return false;
    *map = read;
    return true;
}
