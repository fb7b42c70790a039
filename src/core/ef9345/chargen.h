// The EF9345's character generator: the 8 KB glyph image the chip carries (block 0
// alphanumerics, block 1 a copy of them, block 2 mosaics, block 3 line drawing) and the four
// accented sets A0, A1, B0, B1 built from its lower-case letters at every chip initialisation.
//
// A set is 2048 bytes, 128 codes of 16 lines (0-9 displayed, 10-15 zero); the byte of code k,
// line i is at (k & 3) + 4 * i + 64 * (k >> 2). Bit 0 of a line byte is the leftmost pixel.
//
// Functions: ef9345_build_charsets, glyph_offset.
//
//   ef9345_build_charsets();                   // accent_sets and Ef9345.sets 0-7
//   const uint8_t* a = ef9345.sets[0] + glyph_offset(0x41, 0);
//   uint8_t line1 = a[4 * 1];                  // 0x1C: top of the capital A
#pragma once

#include <cstdint>

constexpr int kGlyphSetSize = 2048;                 // bytes in one glyph set
constexpr int kGlyphCodes = 128;                    // codes in one glyph set
constexpr int kGlyphLines = 10;                     // displayed lines of a glyph (of 16 stored)
constexpr int kChargenSize = 4 * kGlyphSetSize;     // the character generator image
constexpr int kAccentSetsSize = 4 * kGlyphSetSize;  // the four accented sets

// Start of each block of the character generator image.
constexpr int kChargenAlphanumeric = 0x0000;   // block 0, drawn
constexpr int kChargenCopy = 0x0800;           // block 1, a copy of block 0
constexpr int kChargenMosaic = 0x1000;         // block 2, 2 x 3 mosaics
constexpr int kChargenLineDrawing = 0x1800;    // block 3, arcs and lines

// Offset within a set of line `line` (0-15) of code `code` (only bits 0-6 count).
constexpr int glyph_offset(int code, int line)
{
    return (code & 3) + 4 * line + 64 * ((code >> 2) & 31);
}

// The character generator image. It is computed at compile time and lives in read-only data;
// the reference reads like the array itself (chargen[i], chargen + n, sizeof chargen).
extern const uint8_t (&chargen)[kChargenSize];
extern uint8_t accent_sets[kAccentSetsSize];   // A0, A1, B0, B1, filled by ef9345_build_charsets

// Fills accent_sets from the lower-case quarter of block 0 and sets Ef9345.sets entries 0-7
// (blocks 0-3 of chargen, then A0, A1, B0, B1).
void ef9345_build_charsets();
