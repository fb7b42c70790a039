// The video chip's view model: registers decoded, memory rows, planes and glyph sheets.
#include "debugger/video_view.h"

#include <cstdio>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"

namespace {

// Names of the cell renderers, by Ef9345Mode.
constexpr const char* kModeNames[] = {"40 long", "40 short", "80"};

std::string hex2(uint8_t v)
{
    char s[4];
    std::snprintf(s, sizeof s, "%02X", v);
    return s;
}

// Formats that use fewer than three numbers are fine, as snprintf ignores surplus arguments. Text
// beyond 95 characters is cut.
std::string line(const char* format, int a, int b = 0, int c = 0)
{
    char s[96];
    std::snprintf(s, sizeof s, format, a, b, c);
    return s;
}

} // namespace

// Lays the codes out left to right, then top to bottom, one byte per pixel with value 0 or 1. set
// must hold a whole glyph set, since every code's rows are read through glyph_offset.
GlyphSheet video_glyph_sheet(const uint8_t* set)
{
    GlyphSheet sheet;
    sheet.width = kGlyphSheetColumns * kGlyphCellWidth;
    sheet.height = kGlyphCodes / kGlyphSheetColumns * kGlyphCellHeight;
    sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 0);
    for (int code = 0; code < kGlyphCodes; ++code) {
        const int x0 = code % kGlyphSheetColumns * kGlyphCellWidth;
        const int y0 = code / kGlyphSheetColumns * kGlyphCellHeight;
        for (int y = 0; y < kGlyphCellHeight; ++y) {
            // Each byte holds one row of one glyph; glyph_offset finds it, as the rows of a glyph
            // need not be adjacent.
            const uint8_t bits = set[glyph_offset(code, y)];
            for (int x = 0; x < kGlyphCellWidth; ++x) // bit 0 is the leftmost pixel
                sheet.pixels[static_cast<size_t>((y0 + y) * sheet.width + x0 + x)] =
                    static_cast<uint8_t>((bits >> x) & 1);
        }
    }
    return sheet;
}

// Refills the whole view from the chip's present state, so the same view can be passed again: the
// lists are cleared first and the sheets replaced.
void video_view_build(VideoView& view, const Ef9345& chip, const Ef9345Charsets& charsets,
                      int32_t beam_row)
{
    std::vector<std::string>& r = view.registers;
    r.clear();
    for (int i = 0; i < 8; ++i)
        r.push_back(line("R%d  %02X", i, chip.reg[i]));
    r.push_back(line("TGS %02X  mode ", chip.tgs) + kModeNames[static_cast<int>(chip.mode)]);
    // The margin colour is bits 0 to 2 and the cursor field bits 4 to 6: MAT 95 shows colour 5 and
    // cursor 1.
    r.push_back(line("MAT %02X  margin colour %d, cursor bits %X", chip.mat, chip.mat & 7,
                     (chip.mat >> 4) & 7));
    r.push_back(line("PAT %02X", chip.pat));
    // Bits 4 and 5 are masked without a shift, so they already count in steps of 0x10 and the
    // factor 0x100 makes them steps of 0x1000. DOR 13 gives 1800 and 1000.
    r.push_back(line("DOR %02X  user set at %04X, quadrichromes at %04X", chip.dor,
                     (chip.dor & 7) * 0x800, (chip.dor & 0x30) * 0x100));
    r.push_back(line("ROR %02X  page origin %04X", chip.ror, chip.origin & kVramMask));
    r.push_back(line("main pointer %04X (R6 %02X R7 %02X)",
                     ef9345_pointer_address(chip, kMainPointer), chip.reg[6], chip.reg[7]));
    r.push_back(line("auxiliary pointer %04X (R4 %02X R5 %02X)",
                     ef9345_pointer_address(chip, kAuxPointer), chip.reg[4], chip.reg[5]));
    // A busy count that has run below zero is shown as 0.
    r.push_back(line("status %02X  busy %d", chip.status, chip.busy > 0 ? chip.busy : 0));

    view.vram_rows.clear();
    // Rows hold 16 bytes, so kVramSize must be a multiple of 16 for the inner loop to stay within
    // the memory.
    for (int a = 0; a < kVramSize; a += 16) {
        std::string row = line("%04X ", a);
        for (int i = 0; i < 16; ++i)
            row += " " + hex2(chip.vram[a + i]);
        view.vram_rows.push_back(row);
    }

    // Long codes: the code in plane 0, its set and attributes in plane 1; short codes: the
    // attribute in plane 0, the code in plane 1; 80 columns: the two codes' bytes as stored.
    const bool short_codes = chip.mode == Ef9345Mode::short40;
    view.characters.clear();
    view.attributes.clear();
    for (int row = 0; row < kEf9345Rows; ++row) {
        std::string text, attributes;
        for (int col = 0; col < kEf9345Columns; ++col) {
            // The cell's address in plane 0; the same cell in plane 1 lies kPlane1Offset further
            // on.
            const int m = chip.origin + ef9345_cell_offset(chip, col, row);
            const uint8_t p0 = ef9345_vram_at(chip, m);
            const uint8_t p1 = ef9345_vram_at(chip, m + kPlane1Offset);
            const uint8_t code = short_codes ? p1 : p0;
            // Codes outside 0x20 to 0x7E become '.', which keeps one character per column. The
            // attributes take two hexadecimal digits per column.
            text += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '.';
            attributes += hex2(short_codes ? p0 : p1);
        }
        view.characters.push_back(text);
        view.attributes.push_back(attributes);
    }

    // The four built-in sets follow one another in the image, kGlyphSetSize bytes apart.
    for (int b = 0; b < 4; ++b)
        view.blocks[b] = video_glyph_sheet(charsets.image + b * kGlyphSetSize);
    // The user sheets are decoded straight from video memory, at the same two addresses as the DOR
    // line above prints.
    view.user[0] = video_glyph_sheet(chip.vram + (chip.dor & 7) * 0x800);
    view.user[1] = video_glyph_sheet(chip.vram + (chip.dor & 0x30) * 0x100);
    view.beam_row = beam_row;
}
