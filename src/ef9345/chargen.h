// The EF9345's character generator: the 8 KB glyph image the chip carries (alphanumerics, a
// copy of them, mosaics, line drawing) and the four accented sets built from it.
//
// A set is 2048 bytes, 128 codes of 16 lines; the byte of code k, line i is at
// (k & 3) + 4 * i + 64 * (k >> 2). Bit 0 of a line byte is the leftmost pixel.
//
// Functions: ef9345_build_charsets.
//
//   ef9345_build_charsets();                   // accent_sets and Ef9345.sets 0-7
//   const uint8_t* a = ef9345.sets[0] + (0x41 & 3) + 64 * (0x41 >> 2);
//   uint8_t line1 = a[4 * 1];                  // 0x1C: top of the capital A
#pragma once

#include <cstdint>

constexpr int kGlyphSetSize = 2048;    // bytes in one glyph set

extern const uint8_t chargen[8192];    // blocks 0-3: alphanumerics, copy, mosaics, line drawing
extern uint8_t accent_sets[8192];      // A0, A1, B0, B1

void ef9345_build_charsets();
