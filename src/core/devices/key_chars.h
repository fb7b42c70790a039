// Which VG5000 keys type which character: the key, and whether SHIFT or CTRL goes with it, for
// every character the BASIC ROM's keyboard table gives. Letters are typed by their key alone
// for the small letter and with SHIFT for the capital, so that the machine's own capitals mode
// decides the case of an unshifted letter (it starts in capitals).
//
// Functions: key_combination_for_code, key_combination_for_char.
//
//   KeyCombination c;
//   key_combination_for_code('"', &c);     // key "3" (index 3) with SHIFT
//   key_combination_for_char(0xA3, &c);    // the pound sign: key "4" with SHIFT
//   key_combination_for_char('~', &c);     // false: the VG5000 keyboard has no tilde
#pragma once

#include <cstdint>

struct KeyCombination {
    int8_t key; // key index 0-62 of the key that types the character
    bool shift; // SHIFT held with it
    bool ctrl;  // CTRL held with it
};

// The combination that types the VG5000 character code `code` (0x1C, the pound sign, and the
// printable codes 0x20-0x7E that the keyboard has); false, *out unchanged, for any other code.
bool key_combination_for_code(uint8_t code, KeyCombination* out);
// The same for a Unicode character of host text: characters up to 0xFF are read as
// Windows-1252 and go through the typing conversion (key_sim_convert) first; false for every
// character the VG5000 keyboard cannot type (control characters among them).
bool key_combination_for_char(uint32_t unicode, KeyCombination* out);
