// Internals of the EF9345 renderer shared by its files: the cell offset of a display
// position, the double-size tracking and enlargement, the drawing of one 40-column cell, and
// the three cell renderers that ef9345_render_row chooses from by mode.
//
// Functions: ef9345_vram_at, ef9345_cell_offset, ef9345_track_double_size, ef9345_enlarge,
// ef9345_draw_cell, ef9345_draw_long, ef9345_draw_quadrichrome, ef9345_draw_short,
// ef9345_draw_80col, ef9345_draw_80col_char; the record of what the row being drawn reads
// besides its cells and the registers (Ef9345RowReads), and the parts a row is drawn with
// (Ef9345Drawing).
//
//   int o = ef9345_cell_offset(ef9345, col, row);            // offset within the page
//   uint8_t k = ef9345_vram_at(ef9345, ef9345.origin + o);   // folded into video memory
//   ef9345_draw_long(drawing, col, row);                     // one cell of a long-code row
#pragma once

#include <cstdint>

#include "ef9345/ef9345.h"

// Offsets of planes 1 and 2 above plane 0.
constexpr int kPlane1Offset = 0x800;
constexpr int kPlane2Offset = 0x1000;

// Quadrant codes of a double-size character: the parts of the enlarged glyph a cell shows.
constexpr int kQuadTopLeft = 1;
constexpr int kQuadTopRight = 2;
constexpr int kQuadBottomLeft = 4;
constexpr int kQuadBottomRight = 8;

// The byte at a computed address. The displayed page's origin can be 0x4000-0x7000 (ROR bit 7)
// and plane 2 lies 0x1000 above plane 0, so a page address can pass the end of video memory:
// it is taken modulo 16 KB.
inline uint8_t ef9345_vram_at(const Ef9345& e, int address)
{
    return e.vram[address & kVramMask];
}

// What the row being drawn reads besides its own cells and the registers, noted by the cell
// renderers so that the row is drawn again when one of these changes.
struct Ef9345RowReads {
    bool blink;                             // the blink phase decided a colour
    bool too_many;                          // more glyphs than cells: never skip the row
    bool set_glyph;                         // a cell set `quadrant` and `glyph` (not every
                                            // row does: quadrichromes and 80 columns do not)
    int blink_on;                           // the phase of this row step: 1 = "off" half
    int vram_glyphs;                        // glyphs read from video memory so far
    uint16_t vram_glyph_at[kEf9345Columns]; // their line 0 offsets in video memory (lines
                                            // 0-9 at + 4 * i)
};

// The parts of the machine a row is drawn with, for the cell renderers.
struct Ef9345Drawing {
    Ef9345& ef9345;                 // the chip: registers, video memory, rendering state
    const Ef9345Charsets& charsets; // the glyphs of the character generator
    Ef9345RowReads& row_reads;      // what the row being drawn reads
    ScreenBuffer& screen;           // the picture drawn into
};

// Notes a glyph read from video memory (offset of its line 0); one per cell at most.
inline void ef9345_note_vram_glyph(Ef9345RowReads& r, int offset)
{
    if (r.vram_glyphs < kEf9345Columns)
        r.vram_glyph_at[r.vram_glyphs++] = static_cast<uint16_t>(offset);
    else
        r.too_many = true;
}

// Offset within the displayed page of display column col, display row row (0-24).
int ef9345_cell_offset(const Ef9345& ef9345, int col, int row);
// Sets `quadrant` and the column state of col from the left neighbour, the row above and the
// size request t (bit 0 double width, bit 1 double height).
void ef9345_track_double_size(Ef9345& ef9345, Ef9345RowReads& row_reads, int col, int t);
// Enlarges a two-colour 8 x 10 pixel block in place to show quadrant code q (q != 0). The
// block is held as its 10 line bytes, bit k of a line being pixel k.
void ef9345_enlarge(uint8_t lines[10], int q);
// Builds and plots one 40-column cell from `glyph` with background b and foreground f.
void ef9345_draw_cell(Ef9345Drawing& drawing, int offset, int col, int row, int b, int f,
                      bool insert, bool flash, bool conceal, bool negative, bool underline);
void ef9345_draw_long(Ef9345Drawing& drawing, int col, int row);
void ef9345_draw_quadrichrome(Ef9345Drawing& drawing, uint8_t k, uint8_t t, uint8_t a, int col,
                              int row);
void ef9345_draw_short(Ef9345Drawing& drawing, int col, int row);
void ef9345_draw_80col(Ef9345Drawing& drawing, int col, int row);
// One 80-column character: code k, 4-bit attribute a, at half-cell column h of display row row.
void ef9345_draw_80col_char(Ef9345Drawing& drawing, uint8_t k, int a, int h, int row);
