// The host picture of the emulated screen: 1008 x 270 pixels of 0x00RRGGBB, drawn by the
// EF9345 renderer and shown by the front end, and the 16-entry palette of EF9345 colours.
// The picture is a grid of 42 x 27 cells of 24 x 10 pixels; a 40-column character pixel is
// 3 buffer pixels wide, an 80-column one 2 (two characters per cell).
//
// Functions: palette_build, screen_plot_cell, screen_plot_cell_bits, screen_plot_half_cell_bits,
// screen_fill_cell, screen_fill_cell_row.
//
//   palette_build(screen, render_tracking);            // colours 0-7 (8-15 repeating them)
//   screen_plot_cell(screen, block, 1, 2);             // 8 x 10 colour numbers into cell (1, 2)
//   uint32_t p = screen.pixels[269 * kScreenWidth + 1007];   // the last pixel
#pragma once

#include <cstdint>

struct RenderTracking;

constexpr int kScreenWidth = 1008;   // buffer pixels per line (42 cells of 24)
constexpr int kScreenHeight = 270;   // buffer lines (27 cell rows of 10)
constexpr int kCellWidth = 24;       // buffer pixels per cell
constexpr int kCellHeight = 10;      // buffer lines per cell
constexpr int kCellColumns = 42;     // cells per line: 40 display columns and two borders
constexpr int kCellRows = 27;        // cell rows: 25 display rows and two borders
constexpr int kHalfCellColumns = 84; // 80-column character positions, borders included

struct ScreenBuffer {
    uint32_t pixels[kScreenWidth * kScreenHeight]; // top line first, 0x00RRGGBB
    uint32_t palette[16];                          // colour of EF9345 colour index i
};

// palette[i]: red 0xFF if bit 0 of i, green if bit 1, blue if bit 2; bit 3 is ignored. Every
// row is drawn again at its next row step (ef9345_invalidate).
void palette_build(ScreenBuffer& screen, RenderTracking& render_tracking);
// Draws 10 lines of 8 colour numbers (line-major) into cell column x (0-41), cell row y (0-26):
// each pixel 3 buffer pixels wide. Only the low 4 bits of an entry count. Out-of-range cells
// are ignored.
void screen_plot_cell(ScreenBuffer& screen, const uint8_t block[80], int x, int y);
// The same for a two-colour block held as 10 line bytes: pixel k of line i has colour f when
// bit k of lines[i] is set, else b. This is the renderer's fast path for ordinary characters.
void screen_plot_cell_bits(ScreenBuffer& screen, const uint8_t lines[10], int f, int b, int x,
                           int y);
// Two-colour 80-column character into half-cell column h (0-83), cell row y (0-26): bits 0-5
// of each line byte are its 6 pixels, each 2 buffer pixels wide, from buffer x = 12 h.
void screen_plot_half_cell_bits(ScreenBuffer& screen, const uint8_t lines[10], int f, int b, int h,
                                int y);
// Fills cell (x, y) with one colour.
void screen_fill_cell(ScreenBuffer& screen, int x, int y, int colour);
// Fills the 42 cells of cell row y (0-26) with one colour.
void screen_fill_cell_row(ScreenBuffer& screen, int y, int colour);
