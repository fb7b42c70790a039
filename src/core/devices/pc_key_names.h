// The names of the PC keys, by PC key code (set-1 scan code in bits 0-7, extended-key flag in
// bit 8), as the keyboard mapping dialog shows them beside a key's code. The letters and
// punctuation are named after their legends on a French AZERTY keyboard, the layout of the
// default key map; the other keys have their usual English names.
//
// Functions: pc_key_name.
//
//   pc_key_name(0x010);   // "A"
//   pc_key_name(0x147);   // "Home"
//   pc_key_name(0x0FF);   // nullptr: no such key
#pragma once

// The name of the key with this code (low 9 bits used), UTF-8; nullptr when no key has that code.
const char* pc_key_name(unsigned code);
