// The VG5000 keyboard matrix (8 rows of 8 keys on ports 0x80-0x87, active low), the two
// joystick bytes, the editable map from PC key codes to VG5000 keys and its file "tarvik.key".
// DELTA is not in the matrix: it raises the non-maskable interrupt.
//
// Functions: keymap_load, key_event, pc_key_event, joystick_move, joystick_button.
//
//   keymap_load();                   // all keys up, defaults, then tarvik.key over them
//   pc_key_event(0x010, 0);          // PC key "A" (scan code 0x10) down: row 1 bit 7 cleared
//   pc_key_event(0x010, 1);          // and up again
#pragma once

#include <cstdint>

constexpr int kKeyCount = 75;   // 63 VG5000 keys, then 12 joystick directions and buttons

struct KeyMap {
    int32_t codes[kKeyCount];   // PC key code (scan code | extended flag 0x100) per key index; 0 none
};

extern KeyMap key_map;

void keymap_load();
void key_event(int index, int released);
void pc_key_event(unsigned code, int released);
void joystick_move(int n, unsigned x, unsigned y);
void joystick_button(int n, int released);
