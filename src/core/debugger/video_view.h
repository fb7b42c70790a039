// The video chip as the debugger shows it: the EF9345's registers and pointers decoded, its
// 16 KB of video memory as hex rows, the character and attribute planes of the page shown in
// the current mode, the four blocks of the character generator and the sets drawn from video
// memory (user-defined characters, quadrichromes) as glyph sheets, and the row the beam is on.
//
// Functions: video_view_build, video_glyph_sheet.
//
//   VideoView v;
//   video_view_build(v, m.ef9345, m.charsets, m.machine.line_number);
//   uint8_t lit = v.user[0].pixels[y * v.user[0].width + x];   // 1: the glyph's pixel is set
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Ef9345;
struct Ef9345Charsets;

// Glyphs a sheet has a row, and its glyph cells in pixels (8 wide, 10 lines).
inline constexpr int32_t kGlyphSheetColumns = 16;
inline constexpr int32_t kGlyphCellWidth = 8;
inline constexpr int32_t kGlyphCellHeight = 10;

// The 128 glyphs of a 2 KB set, 16 a row, code 0 at the top left.
struct GlyphSheet {
    int32_t width = 0;           // pixels a row: 16 glyphs of 8
    int32_t height = 0;          // pixel rows: 8 glyph rows of 10
    std::vector<uint8_t> pixels; // width * height, row by row: 1 set, 0 clear
};

struct VideoView {
    std::vector<std::string> registers;  // one line each: direct, indirect, pointers, mode
    std::vector<std::string> vram_rows;  // "0000  00 01 ... 0F", 16 bytes a row, all 1024
    std::vector<std::string> characters; // the page's 25 rows of 40 codes as characters
                                         // ('.' for a code outside 0x20-0x7E)
    std::vector<std::string> attributes; // the same cells' attribute bytes, 2 hex digits each
    GlyphSheet blocks[4];                // the character generator's four blocks
    GlyphSheet user[2];                  // from video memory: the user-defined set (DOR bits
                                         // 0-2) and the quadrichrome set (DOR bits 4-5)
    int32_t beam_row = 0;                // the row step the beam is on (0-30; 25-30 blank)
};

// The sheet of one set (2048 bytes, glyph_offset order).
GlyphSheet video_glyph_sheet(const uint8_t* set);
// Fills view from the chip as it stands; beam_row: Machine.line_number.
void video_view_build(VideoView& view, const Ef9345& chip, const Ef9345Charsets& charsets,
                      int32_t beam_row);
