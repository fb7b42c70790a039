// Z80 disassembler: turns the bytes of one instruction into its mnemonic text and length.
// It knows nothing of the processor state or of memory; it reads only the bytes handed over,
// so it links without the processor's memory and port callbacks.
//
// The text comes from five tables of 256 templates, one per opcode page. Placeholders in a
// template mark where operand bytes go (the "h" after each is literal text):
//   "#"  next two bytes, little-endian, as four hexadecimal digits
//   "*"  next byte as two hexadecimal digits
//   "@"  signed displacement: "+" or "-" and the magnitude in two digits (DD CB / FD CB take
//        the displacement byte before the opcode)
//   "^"  next byte unsigned, two digits (the template writes the "+" itself)
//   "%"  the index letter: X after DD, Y after FD
//
// Functions:
//   z80_disassemble(text, bytes) -> length 1..4; writes at most 23 characters and a zero
//   z80_undocumented(bytes) -> whether the chip's maker left that instruction out of its manual
//
// Example:
//   const uint8_t code[4] = {0xDD, 0x36, 0x05, 0x3E};
//   char text[z80_disasm_text_size];
//   int32_t length = z80_disassemble(text, code);   // "LD (IX+05h),3Eh", 4
#pragma once

#include <cstdint>

// Size of a text buffer that holds any disassembled instruction with its terminating zero.
inline constexpr int z80_disasm_text_size = 24;

// Templates indexed by the first byte of an unprefixed instruction.
extern const char* const opnames_base[256];
// Templates indexed by the byte after CB.
extern const char* const opnames_cb[256];
// Templates indexed by the byte after ED; codes without an instruction read "DB EDh,xxh".
extern const char* const opnames_ed[256];
// Templates indexed by the byte after DD or FD.
extern const char* const opnames_index[256];
// Templates indexed by the fourth byte of DD CB d op and FD CB d op.
extern const char* const opnames_index_cb[256];

// Writes the text of the instruction starting at bytes[0] into text (at least
// z80_disasm_text_size chars) and returns its length in bytes (1 to 4). Four bytes must be
// readable at bytes; only those the instruction needs are read. A DD or FD followed by DD, ED
// or FD is an instruction of one byte, "PFX_DD" or "PFX_FD", as the processor runs it.
int32_t z80_disassemble(char* text, const uint8_t* bytes);

// Whether the instruction starting at bytes[0] is one of the undocumented ones: SLL, the ED
// duplicates and no-ops, IN F,(C) and OUT (C),0, an index prefix without index use, the
// forms with IXH/IXL/IYH/IYL, and the DD CB / FD CB codes whose low 3 bits are not 6 (and
// SLL there). Four bytes must be readable at bytes.
bool z80_undocumented(const uint8_t* bytes);
