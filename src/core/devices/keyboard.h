// The VG5000 keyboard matrix (8 rows of 8 keys on ports 0x80-0x87, active low), the two
// joystick bytes, the editable map from PC key codes to VG5000 keys and its file "tarvik.key".
// DELTA is not in the matrix: it raises the non-maskable interrupt.
//
// Functions: keymap_load, keymap_save, keymap_delete_file, keymap_is_default, key_event,
// keymap_index, joystick_move, joystick_button.
//
//   keymap_load(key_map, key_queue, machine, front_end);   // all keys up, defaults, tarvik.key
//   const KeyWiring keys{machine, key_map, run_state, cpu};
//   key_event(keys, keymap_index(key_map, 0x010), 0);   // PC key "A" down: row 1 bit 7 cleared
//
// The row bytes are Machine.ports[0x80 + row]; the joystick bytes are Machine.ports[0x07]
// (joystick 0) and [0x08] (joystick 1), bits 0 north, 1 east, 2 south, 3 west, 4 button 1,
// 5 button 2; bits 6 and 7 stay 1.
#pragma once

#include <cstdint>

constexpr int kKeyCount = 75;       // 63 VG5000 keys, then 12 joystick directions and buttons
constexpr int kMatrixKeyCount = 63; // key indexes 0-62 are the VG5000 keyboard
constexpr int kDeltaKey = 11;       // key index of DELTA, the non-maskable interrupt key
constexpr int kCtrlKey = 0;         // key index of CTRL (row 0 bit 6)
constexpr int kShiftKey = 58;       // key index of MAJ GAUCHE (row 0 bit 2, shared with MAJ DROITE)
constexpr int kKeyFileSize = kKeyCount * 4; // bytes in tarvik.key: 75 little-endian int32
constexpr uint8_t kNoMatrixPosition = 255;  // matrix code of DELTA

struct KeyMap {
    int32_t codes[kKeyCount]; // PC key code (scan code | extended flag 0x100) per key index; 0 none
    bool delta_down = false;  // between a DELTA press and its release: repeated presses of a
                              // held DELTA raise no further interrupt
    long long warned_size = -1; // size of a key file of the wrong size last warned about
};

struct FrontEnd;
struct KeyQueue;
struct Machine;
struct RunState;
struct Vg5000Cpu;

// What a key press reaches: the matrix rows and joystick bytes, the key map's DELTA state, and
// the processor's non-maskable interrupt, raised at once outside run_cycles and, during a call
// (a key played from a port read in the middle of an instruction), once the processor has
// stopped.
struct KeyWiring {
    Machine& machine;    // Machine.ports: the rows and the joystick bytes; Machine.irq_count
    KeyMap& key_map;     // DELTA held
    RunState& run_state; // whether a run_cycles call has the processor
    Vg5000Cpu& cpu;      // takes DELTA's interrupt
};

// The name shown for each key index, Windows-1252 ("\xD7" is the times sign, "\xF7" divide).
extern const char* const kKeyNames[kKeyCount];
// Row * 16 + bit for the keys 0-62 (DELTA: kNoMatrixPosition); 0x80-0x8B for the joystick
// entries 63-74, which are only shown, never used as matrix positions.
extern const uint8_t kKeyMatrixCodes[kKeyCount];
// PC key codes of the default map, laid out for a French AZERTY keyboard.
extern const int32_t kDefaultKeyCodes[kKeyCount];

// Releases every key and joystick input (ten bytes to 0xFF), empties the key queue, copies the
// default map into key_map, then reads "tarvik.key" from the configuration folder (config_file)
// over it, at most 300 bytes; a file of another size is said (warning 378, once per size).
void keymap_load(KeyMap& key_map, KeyQueue& key_queue, Machine& machine, const FrontEnd& front_end);
// Writes KeyMap to "tarvik.key" through a temporary file and a rename, so that a failed write
// leaves the previous file as it was. Returns 1 when written, 0 on failure.
int keymap_save(const KeyMap& key_map);
// Removes "tarvik.key". Returns 1 when it is gone (also when there was none), 0 otherwise.
int keymap_delete_file();
// 1 when all 75 KeyMap codes equal the default map.
int keymap_is_default(const KeyMap& key_map);

// Presses (released = 0) or releases (released != 0) the key of that index; other indexes are
// ignored.
void key_event(const KeyWiring& keys, int index, int released);
// The lowest key index whose KeyMap code equals the low 9 bits of code; -1 for code 0 and for
// unmapped codes.
int keymap_index(const KeyMap& key_map, unsigned code);
// n = host joystick 1 or 2 (joystick byte 0x07 or 0x08); x, y = position 0-65535.
void joystick_move(Machine& machine, int n, unsigned x, unsigned y);
// n as for joystick_move; any host button presses or releases button 1.
void joystick_button(Machine& machine, int n, int released);
