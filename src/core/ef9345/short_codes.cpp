// 40 columns with short codes: an attribute byte and a character byte per cell. Mosaic cells
// set a background colour that carries along the row; delimiters set conceal, insert and
// underline for the rest of the row.
#include "ef9345/render.h"

namespace {

constexpr int kDelimiterGlyph = 127; // character 127 of set 0: every pixel set

} // namespace

void ef9345_draw_short(Ef9345Drawing& drawing, int col, int row)
{
    Ef9345& e = drawing.ef9345;
    const int o = ef9345_cell_offset(e, col, row);
    const int m = e.origin + o;
    const uint8_t p = ef9345_vram_at(e, m);
    const uint8_t k = ef9345_vram_at(e, m + kPlane1Offset);
    const bool mosaic = p & 0x80;

    const int size_request = mosaic ? 0 : ((p >> 5) & 1) | (((p >> 4) & 1) << 1);
    ef9345_track_double_size(e, drawing.row_reads, col, size_request);

    // Set 0 (alphanumerics), 2 (mosaics), 8 or 10 (the same kinds in video memory).
    const int set = ((k >> 7) & 1) * 8 + (mosaic ? 2 : 0);
    const bool delimiter = (k & 0xE0) == 0x80;
    if (delimiter)
        e.glyph = e.sets[0] + (kDelimiterGlyph & 3) + 64 * (kDelimiterGlyph >> 2);
    else
        e.glyph = e.sets[set] + (k & 3) + 64 * ((k >> 2) & 31);

    if (col == 0) {
        e.serial_bg = 0;
        e.serial_conceal = e.serial_insert = e.serial_underline = false;
    }
    if (delimiter) {
        e.serial_conceal = k & 0x01;
        e.serial_insert = k & 0x02;
        e.serial_underline = k & 0x04;
    }
    if (mosaic)
        e.serial_bg = (p >> 4) & 7;

    const int b = e.mono_view ? 0 : e.serial_bg;
    const int f = e.mono_view ? 7 : p & 7;
    const bool negative = !mosaic && (p & 0x40);
    ef9345_draw_cell(drawing, o, col, row, b, f, e.serial_insert, p & 0x08, e.serial_conceal,
                     negative, e.serial_underline);
}
