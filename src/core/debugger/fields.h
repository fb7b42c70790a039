// Reading the debugger's edit fields: the text typed is taken as a hexadecimal number, as the
// window's own fields are read.
//
// Functions: debugger_hex_digit, debugger_read_field, debugger_read_address, debugger_read_byte.
//
//   debugger_read_field(" 0x1F", 4);    // 0x1 (only " 0x1" is read)
//   debugger_read_address("-1");        // 0xFFFF
//   debugger_read_byte("fz");           // 0xF
#pragma once

#include <cstdint>

// Characters read from an address field and from a byte field.
inline constexpr int32_t DEBUGGER_ADDRESS_CHARS = 4;
inline constexpr int32_t DEBUGGER_BYTE_CHARS = 2;

// The value of hexadecimal digit `c` (either case), or -1 when it is none.
int debugger_hex_digit(char c);
// The first max_chars characters of text (null reads as empty) as a hexadecimal number:
// leading white space, then an optional sign, then an optional 0x or 0X, then digits up to the
// first character that is not a hexadecimal digit. No digits gives 0.
int32_t debugger_read_field(const char* text, int32_t max_chars);
// An address field, modulo 0x10000.
int32_t debugger_read_address(const char* text);
// A byte field, modulo 0x100.
int32_t debugger_read_byte(const char* text);
