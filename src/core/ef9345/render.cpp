// Row rendering: margins and blanking, the record of what each row was drawn from (a row
// whose inputs are unchanged is not drawn again), the cell offset of a display position,
// double-size tracking and enlargement, and the drawing of one 40-column cell with its
// attributes and the cursor.
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"

#include <array>
#include <cstring>
#include <utility>

#include "ef9345/chargen.h"
#include "ef9345/screen_buffer.h"

namespace {

constexpr int32_t kBusyDuringRow = 416; // the chip is busy while it fetches a displayed row
constexpr int kRightBorder = kCellColumns - 1;
constexpr int kBottomBorder = kCellRows - 1;

void fill_margin_row(Ef9345Drawing& drawing, int cell_row)
{
    screen_fill_cell_row(drawing.screen, cell_row, drawing.ef9345.margin_colour);
}

// Whether PAT shows display row `row`: bit 0 the service row, bit 1 rows 1-11, bit 2 rows 12-24.
bool row_enabled(const Ef9345& ef9345, int row)
{
    const uint8_t bit = row == 0 ? 0x01 : row <= 11 ? 0x02 : 0x04;
    return (ef9345.pat & bit) != 0;
}

// Offset of the main pointer's cell as the cursor sees it: column and row only, rows 0-7
// aliasing rows 0 and 1 as in addressing.
int cursor_offset(const Ef9345& ef9345)
{
    const int x = ef9345.reg[7] & 0x3F;
    int y = ef9345.reg[6] & 0x1F;
    if (y <= 7)
        y = ef9345.reg[6] & 1;
    return x + 64 * y;
}

// Column of the cursor within display row `row`, 0xFF when no cell of it shows the cursor.
uint8_t cursor_column(const Ef9345& e, int row)
{
    if (!(e.mat & 0x40) || e.mode == Ef9345Mode::col80)
        return 0xFF; // no cursor shown, or a renderer without one
    const int o = cursor_offset(e);
    const int x = o & 63;
    if (o >> 6 != ef9345_memory_row(e, row) || x >= kEf9345Columns)
        return 0xFF;
    return static_cast<uint8_t>(x);
}

// The MAT bits a row's pixels follow from: the margin colour (the 80-column background too),
// and the cursor's kind only in the row that shows the cursor. The ROM turns the cursor off
// and on around every screen refresh; the other rows are not drawn again for that.
uint8_t row_mat(const Ef9345& ef9345, uint8_t cursor_column)
{
    return static_cast<uint8_t>(ef9345.mat & (cursor_column != 0xFF ? 0x77 : 0x07));
}

// The key of the row as it is now; `blink` is set by keep_record once the drawing has told
// whether it read the phase.
void make_key(const Ef9345& e, RowKey& k, int row)
{
    // The row's 40 slots of a plane are consecutive: the page origin and the plane offsets
    // are multiples of 0x800 and the row's slots end at 64 * 31 + 39, inside one 2 KB block.
    const int base = e.origin + 64 * ef9345_memory_row(e, row);
    for (int plane = 0; plane < 3; ++plane)
        std::memcpy(k.cells[plane], e.vram + ((base + plane * kPlane1Offset) & kVramMask),
                    kEf9345Columns);
    std::memcpy(k.column_state, e.column_state, sizeof k.column_state);
    k.tgs = e.tgs;
    k.cursor_column = cursor_column(e, row);
    k.mat = row_mat(e, k.cursor_column);
    k.pat = e.pat;
    k.dor = e.dor;
    k.ror = e.ror;
    k.mode = static_cast<uint8_t>(e.mode);
    k.mono_view = e.mono_view ? 1 : 0;
    k.blink = 0xFF;
}

// Whether the row's inputs are those of its record: compared in place, the common case of a
// row step being a row that did not change.
bool inputs_unchanged(const Ef9345& e, const RowRecord& r, int row, bool blink_phase)
{
    const RowKey& k = r.key;
    const uint8_t cursor = cursor_column(e, row);
    if (k.tgs != e.tgs || k.mat != row_mat(e, cursor) || k.pat != e.pat || k.dor != e.dor ||
        k.ror != e.ror || k.mode != static_cast<uint8_t>(e.mode) ||
        k.mono_view != (e.mono_view ? 1 : 0) ||
        k.blink != (!r.reads_blink ? 0xFF
                    : blink_phase  ? 1
                                   : 0) ||
        k.cursor_column != cursor)
        return false;
    if (std::memcmp(k.column_state, e.column_state, sizeof k.column_state) != 0)
        return false;
    const int base = e.origin + 64 * ef9345_memory_row(e, row);
    for (int plane = 0; plane < 3; ++plane)
        if (std::memcmp(k.cells[plane], e.vram + ((base + plane * kPlane1Offset) & kVramMask),
                        kEf9345Columns) != 0)
            return false;
    return true;
}

bool vram_glyphs_unchanged(const Ef9345& ef9345, const RowRecord& r)
{
    for (int g = 0; g < r.vram_glyphs; ++g)
        for (int i = 0; i < kGlyphLines; ++i)
            if (ef9345.vram[r.vram_glyph_at[g] + 4 * i] != r.vram_glyph_lines[g][i])
                return false;
    return true;
}

void restore_state_after(Ef9345& e, const RowRecord& r)
{
    if (r.set_columns)
        std::memcpy(e.column_state, r.column_state, sizeof e.column_state);
    if (r.set_glyph) {
        e.quadrant = r.quadrant;
        e.glyph = r.glyph;
    }
    if (r.set_serial) {
        e.serial_bg = r.serial_bg;
        e.serial_conceal = r.serial_conceal;
        e.serial_insert = r.serial_insert;
        e.serial_underline = r.serial_underline;
    }
}

void keep_record(const Ef9345& e, const Ef9345RowReads& reads, RowRecord& r, int row,
                 const RowKey& key, bool blink_phase)
{
    r.valid = !reads.too_many;
    r.reads_blink = reads.blink;
    const bool cells_drawn = row_enabled(e, row);
    r.set_columns = cells_drawn && e.mode != Ef9345Mode::col80;
    r.set_glyph = reads.set_glyph;
    r.set_serial = cells_drawn && e.mode == Ef9345Mode::short40;
    r.key = key;
    r.key.blink = !reads.blink ? 0xFF : blink_phase ? 1 : 0;
    r.vram_glyphs = reads.vram_glyphs;
    for (int g = 0; g < reads.vram_glyphs; ++g) {
        r.vram_glyph_at[g] = reads.vram_glyph_at[g];
        for (int i = 0; i < kGlyphLines; ++i)
            r.vram_glyph_lines[g][i] = e.vram[reads.vram_glyph_at[g] + 4 * i];
    }
    std::memcpy(r.column_state, e.column_state, sizeof r.column_state);
    r.quadrant = e.quadrant;
    r.serial_bg = e.serial_bg;
    r.serial_conceal = e.serial_conceal;
    r.serial_insert = e.serial_insert;
    r.serial_underline = e.serial_underline;
    r.glyph = e.glyph;
}

void draw_row(Ef9345Drawing& drawing, int32_t row)
{
    const Ef9345& e = drawing.ef9345;
    const int cell_row = row + 1;
    screen_fill_cell(drawing.screen, 0, cell_row, e.margin_colour);
    screen_fill_cell(drawing.screen, kRightBorder, cell_row, e.margin_colour);
    if (row == 0)
        fill_margin_row(drawing, 0);
    if (row_enabled(e, row)) {
        // Columns go from left to right: double-size tracking and the short codes' serial
        // attributes depend on it.
        switch (e.mode) {
        case Ef9345Mode::long40:
            for (int col = 0; col < kEf9345Columns; ++col)
                ef9345_draw_long(drawing, col, row);
            break;
        case Ef9345Mode::short40:
            for (int col = 0; col < kEf9345Columns; ++col)
                ef9345_draw_short(drawing, col, row);
            break;
        case Ef9345Mode::col80:
            for (int col = 0; col < kEf9345Columns; ++col)
                ef9345_draw_80col(drawing, col, row);
            break;
        }
    } else {
        fill_margin_row(drawing, cell_row);
    }
    if (row == kEf9345Rows - 1)
        fill_margin_row(drawing, kBottomBorder);
}

} // namespace

void ef9345_render_row(Ef9345& ef9345, const Ef9345Charsets& charsets, Ef9345RowReads& row_reads,
                       RenderTracking& render_tracking, ScreenBuffer& screen, int32_t row,
                       bool blink_phase)
{
    Ef9345& e = ef9345;
    e.outside_row_25 = row != 25;
    if (row < 0 || row >= kEf9345Rows)
        return; // 25-30: the frame's blank period
    e.busy = kBusyDuringRow;
    if (render_tracking.wait_for_row0 && row == 0)
        render_tracking.wait_for_row0 = false;
    if (!render_tracking.drawing || render_tracking.wait_for_row0)
        return;

    RowRecord& record = render_tracking.rows[row];
    if (render_tracking.on && record.valid && inputs_unchanged(e, record, row, blink_phase) &&
        vram_glyphs_unchanged(e, record)) {
        restore_state_after(e, record);
        return;
    }
    RowKey key;
    make_key(e, key, row);

    Ef9345RowReads& reads = row_reads;
    reads.blink = false;
    reads.too_many = false;
    reads.set_glyph = false;
    reads.blink_on = blink_phase ? 1 : 0;
    reads.vram_glyphs = 0;
    Ef9345Drawing drawing{ef9345, charsets, row_reads, screen};
    draw_row(drawing, row);
    keep_record(e, reads, record, row, key, blink_phase);
    render_tracking.drawn |= 1u << row;
}

void ef9345_invalidate(RenderTracking& render_tracking)
{
    for (RowRecord& r : render_tracking.rows)
        r.valid = false;
}

void ef9345_set_drawing(RenderTracking& render_tracking, bool on)
{
    if (on && !render_tracking.drawing) {
        ef9345_invalidate(render_tracking);
        // Rows draw from the state the rows above them leave (double size): the first frame
        // drawn again starts at its first row.
        render_tracking.wait_for_row0 = true;
    }
    render_tracking.drawing = on;
}

void ef9345_set_change_tracking(RenderTracking& render_tracking, bool on)
{
    render_tracking.on = on; // the records are kept either way
}

void ef9345_frame_done(RenderTracking& render_tracking)
{
    render_tracking.presented = render_tracking.drawn;
    render_tracking.drawn = 0;
}

uint32_t ef9345_frame_changes(const RenderTracking& render_tracking)
{
    return render_tracking.presented;
}

int ef9345_memory_row(const Ef9345& e, int32_t row)
{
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

int ef9345_cell_offset(const Ef9345& e, int col, int row)
{
    const int y = ef9345_memory_row(e, row);
    int column = col;
    if (!(e.tgs & 0x80) && col > 0) {
        const int left = e.column_state[col]; // state of column col - 1
        if (left == 1 || left == 4 || left == 5)
            column = col - 1; // right half of a double-width character
    }
    return column + 64 * y;
}

void ef9345_track_double_size(Ef9345& e, Ef9345RowReads& row_reads, int col, int t)
{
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
    row_reads.set_glyph = true; // the caller sets the glyph next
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
    if (!right) { // left half doubled across the cell: pixel k shows pixel k / 2
        for (int i = 0; i < 10; ++i)
            lines[i] = kDoubledNibble[lines[i] & 0x0F];
    }
    if (!left) { // right half doubled: pixel k shows pixel 4 + k / 2
        for (int i = 0; i < 10; ++i)
            lines[i] = kDoubledNibble[lines[i] >> 4];
    }
    if (!bottom) { // top half doubled down the cell: line j shows line j / 2
        for (int j = 9; j >= 0; --j)
            lines[j] = lines[j >> 1];
    }
    if (!top) { // bottom half doubled up the cell: line j shows line 5 + j / 2
        for (int j = 0; j < 10; ++j)
            lines[j] = lines[5 + (j >> 1)];
    }
}

void ef9345_draw_cell(Ef9345Drawing& drawing, int offset, int col, int row, int b, int f,
                      bool insert, bool flash, bool conceal, bool negative, bool underline)
{
    const Ef9345& e = drawing.ef9345;
    Ef9345RowReads& reads = drawing.row_reads;
    const bool blink_on = reads.blink_on == 1;
    if (flash && (e.pat & 0x40)) {
        reads.blink = true;
        if (blink_on)
            f = b;
    }
    if (conceal && (e.pat & 0x08))
        f = b;
    if (negative)
        std::swap(f, b);
    if (offset == cursor_offset(e)) {
        const int cursor = e.mat & 0x70;
        if (cursor == 0x60 || cursor == 0x70)
            reads.blink = true;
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
    const uintptr_t in_vram =
        reinterpret_cast<uintptr_t>(e.glyph) - reinterpret_cast<uintptr_t>(e.vram);
    if (in_vram < kVramSize)
        ef9345_note_vram_glyph(reads, static_cast<int>(in_vram));
    uint8_t lines[10];
    for (int i = 0; i < 10; ++i)
        lines[i] = e.glyph[4 * i];
    if (underline)
        lines[9] = 0xFF;
    if (e.quadrant != 0)
        ef9345_enlarge(lines, e.quadrant);
    screen_plot_cell_bits(drawing.screen, lines, f, b, col + 1, row + 1);
}
