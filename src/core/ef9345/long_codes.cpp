// 40 columns with long codes: three bytes per character (code, set and attributes, colours),
// with double size, and the four-colour quadrichrome characters drawn from video memory.
#include "ef9345/render.h"

#include "ef9345/screen_buffer.h"

void ef9345_draw_long(Ef9345Drawing& drawing, int col, int row)
{
    Ef9345& e = drawing.ef9345;
    const int o = ef9345_cell_offset(e, col, row);
    const int m = e.origin + o;
    const uint8_t k = ef9345_vram_at(e, m);
    const uint8_t t = ef9345_vram_at(e, m + kPlane1Offset);
    const uint8_t a = ef9345_vram_at(e, m + kPlane2Offset);
    if ((t & 0xC0) == 0xC0) {
        ef9345_draw_quadrichrome(drawing, k, t, a, col, row);
        return;
    }
    ef9345_track_double_size(e, drawing.row_reads, col, ((t >> 3) & 1) | (((t >> 1) & 1) << 1));
    e.glyph = e.sets[t >> 4] + (k & 3) + 64 * ((k >> 2) & 31);
    const int b = e.mono_view ? 0 : a & 7;
    const int f = e.mono_view ? 7 : (a >> 4) & 7;
    // T bit 4 underlines in sets 0-1, 4-7 and 8-9 (the odd set of each pair); in sets 2-3
    // and 10-11 (T bit 5 set, bit 6 clear) it only selects the set.
    const bool underline = (t & 0x10) && ((t & 0x60) == 0 || (t & 0xC0) == 0x40);
    ef9345_draw_cell(drawing, o, col, row, b, f, t & 0x01, a & 0x08, t & 0x04, a & 0x80, underline);
}

void ef9345_draw_quadrichrome(Ef9345Drawing& drawing, uint8_t k, uint8_t t, uint8_t a, int col,
                              int row)
{
    Ef9345& e = drawing.ef9345;
    e.column_state[col + 1] = 0;

    // The colours whose bits are set in A, lowest first; only four count, missing ones are 7.
    uint8_t colours[4] = {7, 7, 7, 7};
    int n = 0;
    for (int j = 0; j < 8 && n < 4; ++j) {
        if (a & (1 << j))
            colours[n++] = static_cast<uint8_t>(j);
    }

    // T bits 5, 3, 4 pick one of the eight 2 KB blocks of video memory; the page origin does
    // not apply. The highest line read is 0x3FC3 + 4 * 9, inside video memory.
    const int block_number = ((t >> 5) & 1) * 4 + ((t >> 3) & 1) * 2 + ((t >> 4) & 1);
    const int start = (block_number * 32 + ((k & 0x7F) >> 2)) * 64 + (k & 3);
    const bool double_height = t & 0x02;
    const int first_line = (t & 0x04) ? 5 : 0; // bottom half of a double-height character
    ef9345_note_vram_glyph(drawing.row_reads, start);

    uint8_t block[80];
    for (int i = 0; i < 10; ++i) {
        const int line = double_height ? first_line + (i >> 1) : i;
        const uint8_t g = e.vram[start + 4 * line];
        uint8_t* p = block + 8 * i;
        for (int pair = 0; pair < 4; ++pair)
            p[2 * pair] = p[2 * pair + 1] = colours[(g >> (2 * pair)) & 3];
    }
    screen_plot_cell(drawing.screen, block, col + 1, row + 1);
}
