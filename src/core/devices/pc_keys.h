// PC key codes from the host's key numbers. A PC key code is the keyboard's set-1 scan code
// (bits 0-7) with the extended-key flag in bit 8, so that a key map names keys by their place
// on the keyboard whatever the layout: Home is 0x147, the keypad's Enter 0x11C.
//
// Functions: pc_code_from_evdev.
//
//   unsigned code = pc_code_from_evdev(30);   // Linux KEY_A (the key right of Caps Lock): 0x01E
//   unsigned home = pc_code_from_evdev(102);  // KEY_HOME: 0x147
//   key_queue_key(keymap_index(code), 0);
#pragma once

// Linux input key number (evdev; X11 and Wayland key codes are this plus 8) to PC key code;
// 0 for keys without one.
unsigned pc_code_from_evdev(unsigned evdev);
