// Key mapping, keyboard matrix rows, joystick bytes and the key file.
#include "devices/keyboard.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "devices/key_queue.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/run_state.h"
#include "media/byte_order.h"
#include "media/file_replace.h"
#include "media/user_folders.h"
#include "z80/z80.h"

namespace {

constexpr char kKeyFileName[] = "tarvik.key";

constexpr int kRowCount = 8;        // matrix rows, ports 0x80-0x87
constexpr uint8_t kJoyNorth = 0x01; // joystick byte bits, active low
constexpr uint8_t kJoyEast = 0x02;
constexpr uint8_t kJoySouth = 0x04;
constexpr uint8_t kJoyWest = 0x08;
constexpr uint8_t kJoyButton1 = 0x10;
constexpr unsigned kJoyLowLimit = 27767;  // at or below: north / west
constexpr unsigned kJoyHighLimit = 37767; // above: south / east
constexpr unsigned kPcCodeMask = 0x1FF;   // scan code and extended-key flag

// Clears (pressed) or sets (released) `mask` in latch `port`.
void set_active_low(Machine& machine, int port, uint8_t mask, bool pressed)
{
    if (pressed)
        machine.ports[port] &= static_cast<uint8_t>(~mask);
    else
        machine.ports[port] |= mask;
}

// The 300 bytes of the key file for `codes`, little-endian whatever the host.
void encode_key_file(const int32_t* codes, uint8_t* bytes)
{
    for (int i = 0; i < kKeyCount; ++i)
        put_le32(bytes + i * 4, static_cast<uint32_t>(codes[i]));
}

void decode_key_file(const uint8_t* bytes, int32_t* codes)
{
    for (int i = 0; i < kKeyCount; ++i)
        codes[i] = static_cast<int32_t>(get_le32(bytes + i * 4));
}

} // namespace

// clang-format off
const char* const kKeyNames[kKeyCount] = {
    "CTRL", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "0", "DELTA", ":", ";", "]", "..", ",", "<", "PRT", "+",
    "-", "LIST", "A", "Z", "E", "R", "T", "Y", "U", "I",
    "O", "P", "\xD7", "\xF7", "RUN", "Q", "S", "D", "F", "G",
    "H", "J", "K", "L", "M", "=", "EFF", "INS", "W", "X",
    "C", "V", "B", "N", "MINUSCULE", "RET", "HAUT", "BAS", "MAJ GAUCHE", "ESPACE",
    "MAJ DROITE", "GAUCHE", "DROITE", "NORD(0)", "EST(0)", "SUD(0)", "OUEST(0)", "BOUTON1(0)",
    "BOUTON2(0)", "NORD(1)", "EST(1)", "SUD(1)", "OUEST(1)", "BOUTON1(1)", "BOUTON2(1)",
};
// clang-format on

// clang-format off
const uint8_t kKeyMatrixCodes[kKeyCount] = {
    0x06, 0x25, 0x36, 0x32, 0x33, 0x34, 0x35, 0x55, 0x56, 0x57,   //  0 CTRL .. 9 "9"
    0x51, kNoMatrixPosition, 0x26, 0x37, 0x52, 0x53, 0x54, 0x65, 0x66, 0x61,   // 10 "0" .. 19 "+"
    0x60, 0x00, 0x17, 0x27, 0x31, 0x62, 0x63, 0x64, 0x44, 0x45,   // 20 "-" .. 29 I
    0x46, 0x47, 0x41, 0x40, 0x10, 0x11, 0x30, 0x67, 0x42, 0x43,   // 30 O .. 39 G
    0x74, 0x73, 0x75, 0x76, 0x77, 0x70, 0x71, 0x07, 0x20, 0x21,   // 40 H .. 49 X
    0x22, 0x23, 0x24, 0x72, 0x13, 0x15, 0x16, 0x05, 0x02, 0x12,   // 50 C .. 59 ESPACE
    0x02, 0x03, 0x04,                                             // 60 MAJ DROITE .. 62 DROITE
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,   // joysticks
};
// clang-format on

// clang-format off
const int32_t kDefaultKeyCodes[kKeyCount] = {
    0x01D, 0x002, 0x003, 0x004, 0x005, 0x006, 0x007, 0x008, 0x009, 0x00A,
    0x00B, 0x00E, 0x034, 0x033, 0x035, 0x01B, 0x032, 0x056, 0x14F, 0x00D,
    0x00C, 0x147, 0x010, 0x011, 0x012, 0x013, 0x014, 0x015, 0x016, 0x017,
    0x018, 0x019, 0x02B, 0x028, 0x00F, 0x01E, 0x01F, 0x020, 0x021, 0x022,
    0x023, 0x024, 0x025, 0x026, 0x027, 0x01A, 0x153, 0x152, 0x02C, 0x02D,
    0x02E, 0x02F, 0x030, 0x031, 0x03A, 0x01C, 0x148, 0x150, 0x02A, 0x039,
    0x036, 0x14B, 0x14D, 0x04C, 0x051, 0x050, 0x04F, 0x11C, 0x000, 0x135,
    0x049, 0x048, 0x047, 0x04E, 0x000,
};
// clang-format on

void keymap_load(KeyMap& key_map, KeyQueue& key_queue, Machine& machine, const FrontEnd& front_end)
{
    for (int r = 0; r < kRowCount; ++r)
        machine.ports[kPortKeyRow0 + r] = 0xFF;
    machine.ports[kPortJoystick0] = 0xFF;
    machine.ports[kPortJoystick1] = 0xFF;
    key_map.delta_down = false;
    key_queue_clear(key_queue);

    // The file's bytes go over the default map's bytes, so a short file replaces only its
    // leading bytes (possibly part of one code) and a long one is read up to byte 300.
    uint8_t bytes[kKeyFileSize];
    encode_key_file(kDefaultKeyCodes, bytes);
    if (std::FILE* f = std::fopen(config_file(kKeyFileName).c_str(), "rb")) {
        std::fread(bytes, 1, sizeof bytes, f);
        // A file of another size is still read, as always, but not without a word: once for
        // each size seen (every reset reads the file again).
        struct stat st {};
        if (fstat(fileno(f), &st) == 0 && st.st_size != kKeyFileSize &&
            st.st_size != key_map.warned_size) {
            key_map.warned_size = st.st_size;
            front_end_post_warning(front_end, Msg::key_file_wrong_size);
        }
        std::fclose(f);
    }
    decode_key_file(bytes, key_map.codes);
}

int keymap_save(const KeyMap& key_map)
{
    uint8_t bytes[kKeyFileSize];
    encode_key_file(key_map.codes, bytes);
    const FilePiece content[] = {{bytes, sizeof bytes}};
    return file_replace(config_file(kKeyFileName).c_str(), content, 1) ? 1 : 0;
}

int keymap_delete_file()
{
    if (std::remove(config_file(kKeyFileName).c_str()) == 0)
        return 1;
    // Nothing to remove counts as done; anything else (a directory of that name) is a failure.
    std::FILE* f = std::fopen(config_file(kKeyFileName).c_str(), "rb");
    if (f == nullptr)
        return 1;
    std::fclose(f);
    return 0;
}

int keymap_is_default(const KeyMap& key_map)
{
    return std::memcmp(key_map.codes, kDefaultKeyCodes, sizeof key_map.codes) == 0;
}

void key_event(const KeyWiring& keys, int index, int released)
{
    const bool pressed = released == 0;
    if (index == kDeltaKey) {
        if (pressed && !keys.key_map.delta_down) {
            // The processor works on a copy of its registers while a call runs: the call
            // raises the interrupt once it returns.
            if (keys.run_state.call.running)
                keys.run_state.nmi_requested = true;
            else
                z80_interrupt(keys.cpu, Z80_NMI);
        }
        keys.key_map.delta_down = pressed;
    } else if (index >= 0 && index < kMatrixKeyCount) {
        const uint8_t code = kKeyMatrixCodes[index];
        set_active_low(keys.machine, kPortKeyRow0 + (code >> 4),
                       static_cast<uint8_t>(1u << (code & 7)), pressed);
    } else if (index >= kMatrixKeyCount && index < kKeyCount) {
        const int j = index - kMatrixKeyCount; // 0-5 joystick 0, 6-11 joystick 1
        set_active_low(keys.machine, kPortJoystick0 + j / 6, static_cast<uint8_t>(1u << (j % 6)),
                       pressed);
    }
}

int keymap_index(const KeyMap& key_map, unsigned code)
{
    const int32_t pc = static_cast<int32_t>(code & kPcCodeMask);
    if (pc == 0)
        return -1;
    for (int i = 0; i < kKeyCount; ++i)
        if (key_map.codes[i] == pc)
            return i;
    return -1;
}

void joystick_move(Machine& machine, int n, unsigned x, unsigned y)
{
    if (n != 1 && n != 2)
        return;
    const int port = kPortJoystick0 + n - 1;
    set_active_low(machine, port, kJoyNorth, y <= kJoyLowLimit);
    set_active_low(machine, port, kJoySouth, y > kJoyHighLimit);
    set_active_low(machine, port, kJoyWest, x <= kJoyLowLimit);
    set_active_low(machine, port, kJoyEast, x > kJoyHighLimit);
}

void joystick_button(Machine& machine, int n, int released)
{
    if (n != 1 && n != 2)
        return;
    set_active_low(machine, kPortJoystick0 + n - 1, kJoyButton1, released == 0);
}
