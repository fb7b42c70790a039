// Shared set-up of the EF9345 tests: a freshly initialised chip, the palette, a screen buffer
// filled with a value no palette entry has, and helpers that write glyphs and characters into
// video memory and read cells back from the buffer as digit strings (one digit per character
// pixel: its colour number, or '?' when the buffer pixels of one character pixel differ).
//
//   put_glyph(kSet8, 0x01, kDiagonal);           // a glyph of our own in video memory
//   put_long(8, 0, 0x01, 0x80, 0x21);            // row 8, column 0: code, set 8, colours
//   EXPECT_EQ(cell(1, 2), glyph_cell(kDiagonal, 2, 1));
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/machine.h"
#include "support/test_machine.h"

using Lines = std::array<uint8_t, 10>; // glyph lines 0-9
using Cell = std::vector<std::string>; // 10 lines of colour digits

constexpr uint32_t kUntouched = 0x12345678; // no palette colour: "not drawn"

// Where the tests keep their glyph sets: DOR = 0x34 puts sets 8 and 9 at 0x2000, set 10 at
// 0x3000 and set 11 at 0x3800, clear of the page's three planes at 0x0000-0x17FF.
constexpr uint8_t kTestDor = 0x34;
constexpr int kSet8 = 0x2000;
constexpr int kSet10 = 0x3000;
constexpr int kSet11 = 0x3800;

// An asymmetric glyph: a diagonal, a left-half line and a right-half line.
constexpr Lines kDiagonal = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x0F, 0xF0};
// Another one, to tell two characters apart.
constexpr Lines kFrame = {0xFF, 0x81, 0x81, 0x83, 0x87, 0x8F, 0x9F, 0xBF, 0xFF, 0x00};

inline void put_glyph(int set_offset, int code, const Lines& lines)
{
    for (int i = 0; i < 10; ++i)
        ef9345.vram[set_offset + (code & 3) + 64 * ((code >> 2) & 31) + 4 * i] = lines[i];
}

// The three bytes of a long-code (or 80-column) slot at video memory row y, column x.
inline void put_long(int y, int x, uint8_t k, uint8_t t, uint8_t a)
{
    const int m = ef9345.origin + x + 64 * y;
    ef9345.vram[m & 0x3FFF] = k;
    ef9345.vram[(m + 0x800) & 0x3FFF] = t;
    ef9345.vram[(m + 0x1000) & 0x3FFF] = a;
}

// The two bytes of a short-code cell: attribute P in plane 0, character K in plane 1.
inline void put_short(int y, int x, uint8_t p, uint8_t k)
{
    const int m = ef9345.origin + x + 64 * y;
    ef9345.vram[m & 0x3FFF] = p;
    ef9345.vram[(m + 0x800) & 0x3FFF] = k;
}

inline void set_registers(uint8_t tgs, uint8_t mat, uint8_t pat, uint8_t dor, uint8_t ror)
{
    ef9345.tgs = tgs;
    ef9345.mat = mat;
    ef9345.pat = pat;
    ef9345.dor = dor;
    ef9345.ror = ror;
    ef9345_select_mode(ef9345, render_tracking);
}

// Row steps 0-30 in blink phase `blink`.
inline void render_frame(int blink = 0)
{
    for (int row = 0; row <= 30; ++row)
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          blink);
}

// Colour number 0-7 of a buffer pixel, -1 when it is no palette colour.
inline int colour_at(int x, int y)
{
    const uint32_t v = screen.pixels[y * kScreenWidth + x];
    for (int c = 0; c < 8; ++c) {
        if (screen.palette[c] == v)
            return c;
    }
    return -1;
}

inline char digit(int colour)
{
    return colour < 0 ? '.' : static_cast<char>('0' + colour);
}

// A cell of `width` character pixels, each `repeat` buffer pixels wide, from buffer x0.
inline Cell read_cell(int x0, int cell_row, int width, int repeat)
{
    Cell out;
    for (int i = 0; i < 10; ++i) {
        std::string line;
        for (int k = 0; k < width; ++k) {
            const int c = colour_at(x0 + repeat * k, 10 * cell_row + i);
            bool same = true;
            for (int r = 1; r < repeat; ++r)
                same = same && colour_at(x0 + repeat * k + r, 10 * cell_row + i) == c;
            line += same ? digit(c) : '?';
        }
        out.push_back(line);
    }
    return out;
}

// A 40-column cell at cell column x, cell row y.
inline Cell cell(int x, int y)
{
    return read_cell(24 * x, y, 8, 3);
}

// An 80-column character at half-cell column h, cell row y.
inline Cell half_cell(int h, int y)
{
    return read_cell(12 * h, y, 6, 2);
}

// What a glyph looks like in foreground f on background b (width 8 or 6 pixels).
inline Cell glyph_cell(const Lines& lines, int f, int b, bool underline = false, int width = 8)
{
    Cell out;
    for (int i = 0; i < 10; ++i) {
        std::string line;
        for (int k = 0; k < width; ++k)
            line += digit(((lines[i] >> k) & 1) || (underline && i == 9) ? f : b);
        out.push_back(line);
    }
    return out;
}

inline Cell solid_cell(int colour, int width = 8)
{
    return Cell(10, std::string(width, digit(colour)));
}

// Quadrant q of a glyph enlarged to twice its size: a cell showing only the left (1, 4) or
// right (2, 8) half repeats each of its four pixels twice; one showing only the top (1, 2) or
// bottom (4, 8) half repeats each of lines 0-4 or 5-9 twice.
inline Cell enlarged_cell(const Lines& lines, int q, int f, int b)
{
    const bool left = q & 5, right = q & 10, top = q & 3, bottom = q & 12;
    Cell out;
    for (int j = 0; j < 10; ++j) {
        const int line = top && bottom ? j : top ? j >> 1 : 5 + (j >> 1);
        std::string s;
        for (int k = 0; k < 8; ++k) {
            const int pixel = left && right ? k : left ? k >> 1 : 4 + (k >> 1);
            s += digit(((lines[line] >> pixel) & 1) ? f : b);
        }
        out.push_back(s);
    }
    return out;
}

class Ef9345Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ef9345 = Ef9345{};
        ef9345_init(ef9345, ef9345_charsets, render_tracking);
        ef9345.busy = 0;
        palette_build(screen, render_tracking);
        for (uint32_t& p : screen.pixels)
            p = kUntouched;
    }
};
