// Row rendering: margins and blanking, the cell offset of a display position, double-size
// tracking and enlargement, and the drawing of one 40-column cell with its attributes and the
// cursor.
#include "ef9345/render.h"

#include <array>
#include <utility>

#include "ef9345/screen_buffer.h"
#include "machine/machine.h"

namespace {

constexpr int32_t kBusyDuringRow = 416;   // the chip is busy while it fetches a displayed row
constexpr int kRightBorder = kCellColumns - 1;
constexpr int kBottomBorder = kCellRows - 1;

void fill_margin_row(int cell_row)
{
    for (int x = 0; x < kCellColumns; ++x)
        screen_fill_cell(x, cell_row, ef9345.margin_colour);
}

// Whether PAT shows display row `row`: bit 0 the service row, bit 1 rows 1-11, bit 2 rows 12-24.
bool row_enabled(int row)
{
    const uint8_t bit = row == 0 ? 0x01 : row <= 11 ? 0x02 : 0x04;
    return (ef9345.pat & bit) != 0;
}

// Offset of the main pointer's cell as the cursor sees it: column and row only, rows 0-7
// aliasing rows 0 and 1 as in addressing.
int cursor_offset()
{
    const int x = ef9345.reg[7] & 0x3F;
    int y = ef9345.reg[6] & 0x1F;
    if (y <= 7)
        y = ef9345.reg[6] & 1;
    return x + 64 * y;
}

}  // namespace

void ef9345_render_row(int32_t row)
{
    Ef9345& e = ef9345;
    e.outside_row_25 = row != 25;
    if (row < 0 || row >= kEf9345Rows)
        return;   // 25-30: the frame's blank period
    e.busy = kBusyDuringRow;

    const int cell_row = row + 1;
    screen_fill_cell(0, cell_row, e.margin_colour);
    screen_fill_cell(kRightBorder, cell_row, e.margin_colour);
    if (row == 0)
        fill_margin_row(0);
    if (row_enabled(row)) {
        // Columns go from left to right: double-size tracking and the short codes' serial
        // attributes depend on it.
        switch (e.mode) {
        case Ef9345Mode::long40:
            for (int col = 0; col < kEf9345Columns; ++col)
                ef9345_draw_long(col, row);
            break;
        case Ef9345Mode::short40:
            for (int col = 0; col < kEf9345Columns; ++col)
                ef9345_draw_short(col, row);
            break;
        case Ef9345Mode::col80:
            for (int col = 0; col < kEf9345Columns; ++col)
                ef9345_draw_80col(col, row);
            break;
        }
    } else {
        fill_margin_row(cell_row);
    }
    if (row == kEf9345Rows - 1)
        fill_margin_row(kBottomBorder);
}

int ef9345_memory_row(int32_t row)
{
    const Ef9345& e = ef9345;
    if (row <= 0)
        return (e.tgs >> 5) & 1;
    int y = row + (e.ror & 0x1F) - 1;
    // With ROR bits 0-4 above 8 the last bulk rows pass row 31 (up to row 54 for row 24).
    // They continue at row 8, as the pointer's row advance does, so the bulk scrolls within
    // rows 8-31 and every page offset stays below 0x800.
    while (y > 31)
        y -= 24;
    return y;
}

int ef9345_cell_offset(int col, int row)
{
    const Ef9345& e = ef9345;
    const int y = ef9345_memory_row(row);
    int column = col;
    if (!(e.tgs & 0x80) && col > 0) {
        const int left = e.column_state[col];   // state of column col - 1
        if (left == 1 || left == 4 || left == 5)
            column = col - 1;                   // right half of a double-width character
    }
    return column + 64 * y;
}

void ef9345_track_double_size(int col, int t)
{
    Ef9345& e = ef9345;
    // Quadrant code of a new character from its size request: width, height, both.
    static constexpr int kFromRequest[4] = {0, 5, 3, 1};
    const int left = col > 0 ? e.column_state[col] : 0;
    const int above = e.column_state[col + 1];
    int q;
    if (left == 1)
        q = 2;
    else if (left == 5)
        q = 10;
    else if (above == 1)
        q = 4;
    else if (above == 2)
        q = 8;
    else if (above == 3)
        q = 12;
    else
        q = kFromRequest[t & 3];
    e.quadrant = q;
    e.column_state[col + 1] = q;
}

// Each of the four bits of a nibble doubled: bit j goes to bits 2j and 2j + 1.
constexpr std::array<uint8_t, 16> kDoubledNibble = [] {
    std::array<uint8_t, 16> t{};
    for (int n = 0; n < 16; ++n)
        for (int j = 0; j < 4; ++j)
            if (n & (1 << j))
                t[n] |= static_cast<uint8_t>(3 << (2 * j));
    return t;
}();

void ef9345_enlarge(uint8_t lines[10], int q)
{
    const bool left = q & (kQuadTopLeft | kQuadBottomLeft);
    const bool right = q & (kQuadTopRight | kQuadBottomRight);
    const bool top = q & (kQuadTopLeft | kQuadTopRight);
    const bool bottom = q & (kQuadBottomLeft | kQuadBottomRight);
    if (!right) {   // left half doubled across the cell: pixel k shows pixel k / 2
        for (int i = 0; i < 10; ++i)
            lines[i] = kDoubledNibble[lines[i] & 0x0F];
    }
    if (!left) {    // right half doubled: pixel k shows pixel 4 + k / 2
        for (int i = 0; i < 10; ++i)
            lines[i] = kDoubledNibble[lines[i] >> 4];
    }
    if (!bottom) {  // top half doubled down the cell: line j shows line j / 2
        for (int j = 9; j >= 0; --j)
            lines[j] = lines[j >> 1];
    }
    if (!top) {     // bottom half doubled up the cell: line j shows line 5 + j / 2
        for (int j = 0; j < 10; ++j)
            lines[j] = lines[5 + (j >> 1)];
    }
}

void ef9345_draw_cell(int offset, int col, int row, int b, int f, bool insert, bool flash,
                      bool conceal, bool negative, bool underline)
{
    const Ef9345& e = ef9345;
    const bool blink_on = machine.blink_phase == 1;
    if (flash && (e.pat & 0x40) && blink_on)
        f = b;
    if (conceal && (e.pat & 0x08))
        f = b;
    if (negative)
        std::swap(f, b);
    if (offset == cursor_offset()) {
        const int cursor = e.mat & 0x70;
        const bool complement = cursor == 0x40 || (cursor == 0x60 && blink_on);
        const bool toggle_underline = cursor == 0x50 || (cursor == 0x70 && blink_on);
        if (complement) {
            f = 7 - f;
            b = 7 - b;
        }
        if (toggle_underline)
            underline = !underline;
    }

    // The cell has two colours only: it is built as 10 line bytes (set bits foreground).
    uint8_t lines[10];
    for (int i = 0; i < 10; ++i)
        lines[i] = e.glyph[4 * i];
    if (underline)
        lines[9] = 0xFF;
    if (e.quadrant != 0)
        ef9345_enlarge(lines, e.quadrant);
    screen_plot_cell_bits(lines, f, b, col + 1, row + 1);
}
