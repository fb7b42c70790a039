// The characters of the VG5000 keyboard and the keys that type them.
#include "devices/key_chars.h"

#include "devices/key_sim.h"

namespace {

// Key indexes of the letters a to z (the keyboard is AZERTY: "A" is index 22, "Q" index 35).
constexpr int8_t kLetterKeys[26] = {
    22, 52, 50, 37, 24, 38, 39, 40, 29, 41, 42, 43, 44, // a-m
    53, 30, 31, 35, 25, 36, 26, 28, 51, 48, 49, 27, 23, // n-z
};

struct CharKey {
    uint8_t code; // VG5000 character code
    int8_t key;   // key index
    bool shift;   // typed with SHIFT
};

// Every character other than the letters. Where two keys type one character ('*' and '/' are
// also SHIFT with ':' and ','), the one without SHIFT is used.
// clang-format off
constexpr CharKey kCharKeys[] = {
    {0x1C, 4, true},     // pound sign
    {' ', 59, false},  {'!', 2, true},   {'"', 3, true},   {'#', 1, true},
    {'$', 5, true},    {'%', 6, true},   {'&', 7, true},   {'\'', 8, true},
    {'(', 9, true},    {')', 10, true},  {'*', 32, false}, {'+', 19, false},
    {',', 16, false},  {'-', 20, false}, {'.', 19, true},  {'/', 33, false},
    {'0', 10, false},  {'1', 1, false},  {'2', 2, false},  {'3', 3, false},
    {'4', 4, false},   {'5', 5, false},  {'6', 6, false},  {'7', 7, false},
    {'8', 8, false},   {'9', 9, false},  {':', 12, false}, {';', 13, false},
    {'<', 17, false},  {'=', 45, false}, {'>', 17, true},  {'?', 20, true},
    {'@', 13, true},   {'[', 14, true},  {']', 14, false}, {'^', 45, true},
    {'_', 33, true},   {'|', 32, true},
};
// clang-format on

} // namespace

bool key_combination_for_code(uint8_t code, KeyCombination* out)
{
    if (code >= 'a' && code <= 'z') {
        *out = {kLetterKeys[code - 'a'], false, false};
        return true;
    }
    if (code >= 'A' && code <= 'Z') {
        *out = {kLetterKeys[code - 'A'], true, false};
        return true;
    }
    for (const CharKey& c : kCharKeys) {
        if (c.code == code) {
            *out = {c.key, c.shift, false};
            return true;
        }
    }
    return false;
}

bool key_combination_for_char(uint32_t unicode, KeyCombination* out)
{
    // Below the space only control characters; 0x1C would otherwise be the pound sign.
    if (unicode < 0x20 || unicode > 0xFF)
        return false;
    const uint8_t code = key_sim_convert(static_cast<uint8_t>(unicode));
    if (code < 0x20 && code != 0x1C)
        return false;
    return key_combination_for_code(code, out);
}
