#include "devices/pc_key_names.h"

namespace {

constexpr unsigned kPcCodeMask = 0x1FF; // scan code and extended-key flag

struct PcKeyName {
    unsigned code;    // PC key code
    const char* name; // UTF-8
};

// Every key of a 105-key French keyboard, the extra keys of larger and Japanese keyboards, and
// the media keys, by code.
// clang-format off
constexpr PcKeyName kPcKeyNames[] = {
    // The main block, row by row, as an AZERTY keyboard labels it.
    {0x001, "Esc"}, {0x002, "1"}, {0x003, "2"}, {0x004, "3"}, {0x005, "4"}, {0x006, "5"},
    {0x007, "6"}, {0x008, "7"}, {0x009, "8"}, {0x00A, "9"}, {0x00B, "0"}, {0x00C, ")"},
    {0x00D, "="}, {0x00E, "Backspace"}, {0x00F, "Tab"},
    {0x010, "A"}, {0x011, "Z"}, {0x012, "E"}, {0x013, "R"}, {0x014, "T"}, {0x015, "Y"},
    {0x016, "U"}, {0x017, "I"}, {0x018, "O"}, {0x019, "P"}, {0x01A, "^"}, {0x01B, "$"},
    {0x01C, "Enter"}, {0x01D, "Left Ctrl"},
    {0x01E, "Q"}, {0x01F, "S"}, {0x020, "D"}, {0x021, "F"}, {0x022, "G"}, {0x023, "H"},
    {0x024, "J"}, {0x025, "K"}, {0x026, "L"}, {0x027, "M"}, {0x028, "Ù"}, {0x029, "²"},
    {0x02A, "Left Shift"}, {0x02B, "*"},
    {0x02C, "W"}, {0x02D, "X"}, {0x02E, "C"}, {0x02F, "V"}, {0x030, "B"}, {0x031, "N"},
    {0x032, ","}, {0x033, ";"}, {0x034, ":"}, {0x035, "!"}, {0x036, "Right Shift"},
    {0x037, "Num *"}, {0x038, "Left Alt"}, {0x039, "Space"}, {0x03A, "Caps Lock"},
    // Function keys and the keypad.
    {0x03B, "F1"}, {0x03C, "F2"}, {0x03D, "F3"}, {0x03E, "F4"}, {0x03F, "F5"}, {0x040, "F6"},
    {0x041, "F7"}, {0x042, "F8"}, {0x043, "F9"}, {0x044, "F10"}, {0x045, "Pause"},
    {0x046, "Scroll Lock"}, {0x047, "Num 7"}, {0x048, "Num 8"}, {0x049, "Num 9"},
    {0x04A, "Num -"}, {0x04B, "Num 4"}, {0x04C, "Num 5"}, {0x04D, "Num 6"}, {0x04E, "Num +"},
    {0x04F, "Num 1"}, {0x050, "Num 2"}, {0x051, "Num 3"}, {0x052, "Num 0"}, {0x053, "Num Del"},
    {0x054, "Sys Req"}, {0x056, "<"}, {0x057, "F11"}, {0x058, "F12"}, {0x059, "Num ="},
    {0x05C, "Num ,"},
    {0x064, "F13"}, {0x065, "F14"}, {0x066, "F15"}, {0x067, "F16"}, {0x068, "F17"},
    {0x069, "F18"}, {0x06A, "F19"}, {0x06B, "F20"}, {0x06C, "F21"}, {0x06D, "F22"},
    {0x06E, "F23"}, {0x076, "F24"},
    {0x070, "Kana"}, {0x073, "Ro"}, {0x079, "Henkan"}, {0x07B, "Muhenkan"}, {0x07D, "Yen"},
    // Extended keys: the right-hand modifiers, the navigation block, the keypad's Enter and /.
    {0x11C, "Num Enter"}, {0x11D, "Right Ctrl"}, {0x135, "Num /"}, {0x137, "Prnt Scrn"},
    {0x138, "Right Alt"}, {0x145, "Num Lock"}, {0x146, "Break"}, {0x147, "Home"},
    {0x148, "Up"}, {0x149, "Page Up"}, {0x14B, "Left"}, {0x14D, "Right"}, {0x14F, "End"},
    {0x150, "Down"}, {0x151, "Page Down"}, {0x152, "Insert"}, {0x153, "Delete"},
    {0x15B, "Left Windows"}, {0x15C, "Right Windows"}, {0x15D, "Application"},
    // Media and browser keys.
    {0x110, "Previous Track"}, {0x119, "Next Track"}, {0x120, "Mute"}, {0x121, "Calculator"},
    {0x122, "Play/Pause"}, {0x124, "Stop"}, {0x12E, "Volume Down"}, {0x130, "Volume Up"},
    {0x132, "Browser Home"}, {0x15E, "Power"}, {0x15F, "Sleep"}, {0x163, "Wake"},
    {0x165, "Browser Search"}, {0x166, "Browser Favorites"}, {0x167, "Browser Refresh"},
    {0x168, "Browser Stop"}, {0x169, "Browser Forward"}, {0x16A, "Browser Back"},
    {0x16B, "My Computer"}, {0x16C, "Mail"}, {0x16D, "Media Select"},
};
// clang-format on

} // namespace

const char* pc_key_name(unsigned code)
{
    const unsigned c = code & kPcCodeMask;
    for (const PcKeyName& k : kPcKeyNames)
        if (k.code == c)
            return k.name;
    return nullptr;
}
