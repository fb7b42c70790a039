// 80 columns: two characters of 6 x 10 pixels per display column, sharing one attribute byte
// (high nibble for the first, low nibble for the second). Characters come from block 0 of the
// character generator; codes with bit 7 set are 2 x 5 block mosaics.
#include <utility>

#include "ef9345/chargen.h"
#include "ef9345/render.h"
#include "ef9345/screen_buffer.h"

void ef9345_draw_80col(Ef9345Drawing& drawing, int col, int row)
{
    const Ef9345& e = drawing.ef9345;
    const int o = ef9345_cell_offset(e, col, row);
    const int m = e.origin + o;
    const uint8_t k1 = ef9345_vram_at(e, m);
    const uint8_t k2 = ef9345_vram_at(e, m + kPlane1Offset);
    const uint8_t a = ef9345_vram_at(e, m + kPlane2Offset);
    ef9345_draw_80col_char(drawing, k1, a >> 4, 2 * col + 2, row);
    ef9345_draw_80col_char(drawing, k2, a & 0x0F, 2 * col + 3, row);
}

void ef9345_draw_80col_char(Ef9345Drawing& drawing, uint8_t k, int a, int h, int row)
{
    const Ef9345& e = drawing.ef9345;
    Ef9345RowReads& reads = drawing.row_reads;
    // Attribute bit 0 chooses the foreground from DOR bits 4-6 or 0-2; MAT gives the background.
    int f = (a & 1) ? (e.dor >> 4) & 7 : e.dor & 7;
    int b = e.mat & 7;
    // Two colours per character: 10 line bytes whose bits 0-5 are the pixels (set = f).
    uint8_t lines[10];
    if (!(k & 0x80)) {
        if ((a & 0x04) && (e.pat & 0x40)) { // flash
            reads.blink = true;
            if (reads.blink_on == 1)
                f = b;
        }
        if (a & 0x08)
            std::swap(f, b); // negative
        const uint8_t* glyph = drawing.charsets.image + (k & 3) + 64 * ((k & 0x7F) >> 2);
        for (int i = 0; i < 10; ++i)
            lines[i] = glyph[4 * i] & 0x3F; // pixels 6 and 7 dropped
        if (a & 0x02)
            lines[9] = 0x3F; // underline
    } else {
        // Ten blocks of 3 pixels by 2 lines, left then right, top to bottom: code bits 0-6,
        // then attribute bits 1-3.
        const int bits = (k & 0x7F) | (((a >> 1) & 7) << 7);
        for (int i = 0; i < 10; ++i) {
            const int n = 2 * (i >> 1);
            lines[i] = static_cast<uint8_t>((((bits >> n) & 1) ? 0x07 : 0) |
                                            (((bits >> (n + 1)) & 1) ? 0x38 : 0));
        }
    }
    screen_plot_half_cell_bits(drawing.screen, lines, f, b, h, row + 1);
}
