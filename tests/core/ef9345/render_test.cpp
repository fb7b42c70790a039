// Row rendering: layout of display rows and cells, margins and blanking, the row timing, and
// the long-code renderer (attributes, cursor, double size, quadrichrome characters).
#include "core/ef9345/ef9345_fixture.h"
#include "support/test_machine.h"

namespace {

class Ef9345Render : public Ef9345Test {
protected:
    void SetUp() override
    {
        Ef9345Test::SetUp();
        set_registers(0x00, 0x00, 0x07, kTestDor, 0x08); // long codes, rows shown, bulk 8-31
        put_glyph(kSet8, 0x01, kDiagonal);
        put_glyph(kSet8, 0x03, kFrame);
        put_glyph(kSet10, 0x01, kDiagonal);
        put_glyph(kSet11, 0x01, kDiagonal);
    }
};

// Every slot of memory rows 0-31 gets a background colour of its row: 1 + row % 7 (no glyph).
void colour_rows()
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x)
            put_long(y, x, 0x00, 0x80, static_cast<uint8_t>(1 + y % 7));
}

int row_colour(int y)
{
    return 1 + y % 7;
}

TEST_F(Ef9345Render, DisplayRowsShowTheirMemoryRows)
{
    struct Case {
        uint8_t tgs, ror;
        int service_row; // memory row shown as display row 0
        int rows[24];    // memory rows of display rows 1-24
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 0x08, 0, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                         26, 27, 28, 29, 30, 31}},
        {0x20, 0x08, 1, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                         26, 27, 28, 29, 30, 31}},
        // One row further: display row 24 would read row 32, which continues at row 8.
        {0x00, 0x09, 0, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                         27, 28, 29, 30, 31, 8}},
        {0x00, 0x1F, 0, {31, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                         25, 26, 27, 28, 29, 30}},
        {0x00, 0x01, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        colour_rows();
        set_registers(c.tgs, 0, 0x07, kTestDor, c.ror);
        render_frame();
        SCOPED_TRACE(testing::Message() << "ror " << int(c.ror));
        EXPECT_EQ(cell(1, 1), solid_cell(row_colour(c.service_row)));
        for (int r = 1; r <= 24; ++r) {
            EXPECT_EQ(cell(1, r + 1), solid_cell(row_colour(c.rows[r - 1]))) << r;
            EXPECT_EQ(cell(40, r + 1), solid_cell(row_colour(c.rows[r - 1]))) << r;
        }
        EXPECT_EQ(ef9345_memory_row(ef9345, 24), c.rows[23]);
    }
}

TEST_F(Ef9345Render, TheRomSetUpShowsRow0AndRows8To31)
{
    // PAT 0xF7, TGS 0, ROR 0x08: short codes; a mosaic cell's background is its colour.
    set_registers(0x00, 0x00, 0xF7, kTestDor, 0x08);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x)
            put_short(y, x, static_cast<uint8_t>(0x80 | row_colour(y) << 4), 0xA0);
    render_frame();
    EXPECT_EQ(cell(20, 1), solid_cell(row_colour(0)));
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(cell(20, r + 1), solid_cell(row_colour(r + 7))) << r;
}

TEST_F(Ef9345Render, PatBlanksRowGroupsWithTheMarginColour)
{
    struct Case {
        uint8_t pat;
        bool service, upper, lower; // rows 0, 1-11, 12-24 shown
    };
    const Case cases[] = {
        {0x07, true, true, true},  {0x06, false, true, true},   {0x05, true, false, true},
        {0x03, true, true, false}, {0x00, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        colour_rows();
        set_registers(0, 0x05, c.pat, kTestDor, 0x08); // margin colour 5
        render_frame();
        SCOPED_TRACE(testing::Message() << "pat " << int(c.pat));
        for (int y = 0; y < 27; ++y) {
            const int r = y - 1; // display row
            const bool shown = r == 0              ? c.service
                               : r >= 1 && r <= 11 ? c.upper
                                                   : r >= 12 && r <= 24 && c.lower;
            const int memory_row = r == 0 ? 0 : r + 7;
            for (int x = 0; x < 42; ++x) {
                const bool border = x == 0 || x == 41 || y == 0 || y == 26;
                const int expected = !border && shown ? row_colour(memory_row) : 5;
                ASSERT_EQ(cell(x, y), solid_cell(expected)) << "cell " << x << "," << y;
            }
        }
    }
}

TEST_F(Ef9345Render, RowTimingAndTheBlankPeriod)
{
    // Rows 0-24 keep the chip busy; 25-30 draw nothing; status bit 2 is 0 only after row 25.
    for (int row = 0; row <= 30; ++row) {
        ef9345.busy = 0;
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          0);
        EXPECT_EQ(ef9345.busy, row <= 24 ? 416 : 0) << row;
        EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20) & 0x04,
                  row == 25 ? 0 : 0x04)
            << row;
    }

    for (uint32_t& p : screen.pixels)
        p = kUntouched;
    ef9345_invalidate(render_tracking); // the buffer was written behind the renderer's back
    for (int row : {25, 26, 30, 31, -1, 1000})
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          0);
    for (uint32_t p : screen.pixels)
        ASSERT_EQ(p, kUntouched);

    // Row 5 draws cell row 6 only.
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 5, 0);
    for (int y = 0; y < kScreenHeight; ++y)
        ASSERT_EQ(screen.pixels[y * kScreenWidth + 500] != kUntouched, y / 10 == 6) << y;
    // Row 0 adds the top border, row 24 the bottom border.
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 0, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 24, 0);
    for (int x = 0; x < 42; ++x) {
        EXPECT_EQ(cell(x, 0), solid_cell(0));
        EXPECT_EQ(cell(x, 26), solid_cell(0));
    }
}

// Long-code attributes on the diagonal glyph (code 1 of set 8, 9 or 10/11), memory row 8,
// column 0, drawn at cell (1, 2).
TEST_F(Ef9345Render, LongCodeAttributes)
{
    struct Case {
        const char* what;
        uint8_t t, a, pat;
        int blink;
        bool mono;
        int f, b;
        bool underline;
    };
    // clang-format off
    const Case cases[] = {
        {"plain", 0x80, 0x21, 0x07, 0, false, 2, 1, false},
        {"negative", 0x80, 0xA1, 0x07, 0, false, 1, 2, false},
        {"flash, phase 1", 0x80, 0x29, 0x47, 1, false, 1, 1, false},
        {"flash, phase 0", 0x80, 0x29, 0x47, 0, false, 2, 1, false},
        {"flash not enabled", 0x80, 0x29, 0x07, 1, false, 2, 1, false},
        {"conceal", 0x84, 0x21, 0x0F, 0, false, 1, 1, false},
        {"conceal not enabled", 0x84, 0x21, 0x07, 0, false, 2, 1, false},
        {"conceal, negative", 0x84, 0xA1, 0x0F, 0, false, 1, 1, false},
        {"insert has no effect", 0x81, 0x21, 0x07, 0, false, 2, 1, false},
        {"set 9 underlined", 0x90, 0x21, 0x07, 0, false, 2, 1, true},
        {"set 10", 0xA0, 0x21, 0x07, 0, false, 2, 1, false},
        {"set 11 not underlined", 0xB0, 0x21, 0x07, 0, false, 2, 1, false},
        {"mono view", 0x80, 0x21, 0x07, 0, true, 7, 0, false},
        {"mono view, negative", 0x80, 0xA1, 0x07, 0, true, 0, 7, false},
        {"mono view, underlined", 0x90, 0x65, 0x07, 0, true, 7, 0, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        set_registers(0, 0, c.pat, kTestDor, 0x08);
        put_long(8, 0, 0x01, c.t, c.a);
        ef9345.mono_view = c.mono;
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1,
                          c.blink);
        EXPECT_EQ(cell(1, 2), glyph_cell(kDiagonal, c.f, c.b, c.underline)) << c.what;
    }
}

// Which sets underline with T bit 4: line 9 of a blank glyph shows it. Code 0x20 is the blank
// space of sets 0-1; code 0x00 is blank in sets 2-3 and in video memory and shows only the
// middle line in the accented sets 4-7.
TEST_F(Ef9345Render, UnderlineBySet)
{
    const std::pair<uint8_t, bool> cases[] = {
        {0x00, false}, {0x10, true}, {0x20, false}, {0x30, false}, {0x40, false}, {0x50, true},
        {0x60, false}, {0x70, true}, {0x80, false}, {0x90, true},  {0xA0, false}, {0xB0, false},
    };
    for (auto [t, underline] : cases) {
        const uint8_t k = (t >> 4) <= 1 ? 0x20 : 0x00;
        put_long(8, 0, k, t, 0x21);
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
        EXPECT_EQ(cell(1, 2)[9], std::string(8, underline ? '2' : '1')) << int(t);
        EXPECT_EQ(cell(1, 2)[8], std::string(8, '1')) << int(t);
    }
}

TEST_F(Ef9345Render, CursorOnTheMainPointerCell)
{
    struct Case {
        uint8_t mat;
        int blink;
        int f, b;
        bool underline;
    };
    // clang-format off
    const Case cases[] = {
        {0x40, 0, 5, 6, false}, {0x40, 1, 5, 6, false}, {0x50, 0, 2, 1, true},
        {0x50, 1, 2, 1, true},  {0x60, 0, 2, 1, false}, {0x60, 1, 5, 6, false},
        {0x70, 0, 2, 1, false}, {0x70, 1, 2, 1, true},  {0x30, 1, 2, 1, false},
        {0x00, 1, 2, 1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        set_registers(0, c.mat, 0x07, kTestDor, 0x08);
        put_long(9, 3, 0x01, 0x80, 0x21);
        put_long(9, 4, 0x01, 0x80, 0x21);
        ef9345.reg[6] = 0x09; // main pointer at row 9, column 3: display row 2, column 3
        ef9345.reg[7] = 0xC3; // the high address bits do not count
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 2,
                          c.blink);
        EXPECT_EQ(cell(4, 3), glyph_cell(kDiagonal, c.f, c.b, c.underline))
            << int(c.mat) << "/" << c.blink;
        EXPECT_EQ(cell(5, 3), glyph_cell(kDiagonal, 2, 1)) << int(c.mat);
    }

    // The underline toggle removes the underline of an underlined character.
    set_registers(0, 0x50, 0x07, kTestDor, 0x08);
    put_long(9, 3, 0x01, 0x90, 0x21);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 2, 0);
    EXPECT_EQ(cell(4, 3), glyph_cell(kDiagonal, 2, 1, false));

    // The cursor ignores the page origin, and pointer rows 0-7 alias rows 0 and 1.
    SetUp();
    set_registers(0x20, 0x40, 0x07, kTestDor, 0x28); // origin 0x2000; service row = row 1
    put_long(1, 6, 0x01, 0x80, 0x21);
    ef9345.reg[6] = 0x07;
    ef9345.reg[7] = 0x06;
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 0, 0);
    EXPECT_EQ(cell(7, 1), glyph_cell(kDiagonal, 5, 6));
}

// A character of double width and height at column 5 of display row 3 (memory row 10).
TEST_F(Ef9345Render, DoubleSizeCoversFourCells)
{
    put_long(10, 5, 0x01, 0x8A, 0x21); // diagonal, colours 2 on 1
    put_long(10, 6, 0x03, 0x80, 0x74); // never shown: column 6 re-reads column 5
    put_long(11, 5, 0x03, 0x80, 0x35); // row 4 shows the bottom of its own character
    put_long(11, 6, 0x01, 0x80, 0x66);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 3, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 4, 0);
    EXPECT_EQ(cell(6, 4), enlarged_cell(kDiagonal, 1, 2, 1));
    EXPECT_EQ(cell(7, 4), enlarged_cell(kDiagonal, 2, 2, 1));
    EXPECT_EQ(cell(6, 5), enlarged_cell(kFrame, 4, 3, 5));
    EXPECT_EQ(cell(7, 5), enlarged_cell(kFrame, 8, 3, 5));
    // Column 7 and row 5 are back to normal.
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 5, 0);
    EXPECT_EQ(cell(8, 4), solid_cell(0));
    EXPECT_EQ(cell(6, 6), solid_cell(0));

    // One quadrant spelled out: the top-left quarter of the diagonal doubled.
    const Cell top_left = {"22111111", "22111111", "11221111", "11221111", "11112211",
                           "11112211", "11111122", "11111122", "11111111", "11111111"};
    EXPECT_EQ(cell(6, 4), top_left);
}

TEST_F(Ef9345Render, DoubleSizeNeighbourAndRowAboveRules)
{
    // Column 4 of row 4 starts a double-width character: it decides column 5 before the row
    // above does, so column 5 shows its right half; column 6 then takes the bottom-right
    // quadrant left by the row above, from its own character.
    put_long(10, 5, 0x01, 0x8A, 0x21);
    put_long(11, 4, 0x03, 0x88, 0x61);
    put_long(11, 6, 0x01, 0x80, 0x47);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 3, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 4, 0);
    EXPECT_EQ(cell(5, 5), enlarged_cell(kFrame, 5, 6, 1));
    EXPECT_EQ(cell(6, 5), enlarged_cell(kFrame, 10, 6, 1));
    EXPECT_EQ(cell(7, 5), enlarged_cell(kDiagonal, 8, 4, 7));

    // Double height alone: top half, then the bottom half in the next row.
    SetUp();
    put_long(12, 0, 0x01, 0x82, 0x21);
    put_long(13, 0, 0x01, 0x80, 0x43);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 5, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 6, 0);
    EXPECT_EQ(cell(1, 6), enlarged_cell(kDiagonal, 3, 2, 1));
    EXPECT_EQ(cell(1, 7), enlarged_cell(kDiagonal, 12, 4, 3));

    // With TGS bit 7 set the right half reads its own cell.
    SetUp();
    set_registers(0x80, 0, 0x07, kTestDor, 0x08);
    ASSERT_EQ(ef9345.mode, Ef9345Mode::long40);
    put_long(10, 5, 0x01, 0x88, 0x21);
    put_long(10, 6, 0x03, 0x80, 0x74);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 3, 0);
    EXPECT_EQ(cell(6, 4), enlarged_cell(kDiagonal, 5, 2, 1));
    EXPECT_EQ(cell(7, 4), enlarged_cell(kFrame, 10, 7, 4));
}

TEST_F(Ef9345Render, DoubleHeightInTheLastRowContinuesInTheNextServiceRow)
{
    put_long(31, 3, 0x03, 0x82, 0x21); // display row 24, column 3
    put_long(0, 3, 0x01, 0x80, 0x65);  // the service row's own character
    render_frame();
    EXPECT_EQ(cell(4, 25), enlarged_cell(kFrame, 3, 2, 1));
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 0, 0);
    EXPECT_EQ(cell(4, 1), enlarged_cell(kDiagonal, 12, 6, 5));
}

TEST_F(Ef9345Render, QuadrichromeCharacters)
{
    // T = 0xF8 selects block 7 (0x3800); code 5 starts at 0x3800 + 64 + 1.
    const int start = 0x3800 + 64 + 1;
    const uint8_t lines[10] = {0xE4, 0x1B, 0x00, 0xFF, 0x55, 0xAA, 0x0F, 0xF0, 0x33, 0xCC};
    for (int i = 0; i < 10; ++i)
        ef9345.vram[start + 4 * i] = lines[i];
    struct Case {
        uint8_t t, a;
        bool mono;
        Cell expected;
    };
    // clang-format off
    const Case cases[] = {
        {0xF8, 0xFF, false,
         {"00112233", "33221100", "00000000", "33333333", "11111111", "22222222", "33330000",
          "00003333", "33003300", "00330033"}},
        // Colours 0 and 7, the missing two are 7.
        {0xF8, 0x81, false,
         {"00777777", "77777700", "00000000", "77777777", "77777777", "77777777", "77770000",
          "00007777", "77007700", "00770077"}},
        {0xF8, 0x06, true,   // colours 1 and 2; mono view does not apply
         {"11227777", "77772211", "11111111", "77777777", "22222222", "77777777", "77771111",
          "11117777", "77117711", "11771177"}},
        // Double height, top half: lines 0-4 each twice.
        {0xFA, 0xFF, false,
         {"00112233", "00112233", "33221100", "33221100", "00000000", "00000000", "33333333",
          "33333333", "11111111", "11111111"}},
        // Bottom half: lines 5-9 each twice.
        {0xFE, 0xFF, false,
         {"22222222", "22222222", "33330000", "33330000", "00003333", "00003333", "33003300",
          "33003300", "00330033", "00330033"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        put_long(8, 2, 0x05, c.t, c.a);
        ef9345.mono_view = c.mono;
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
        EXPECT_EQ(cell(3, 2), c.expected) << int(c.t) << " " << int(c.a);
    }

    // A quadrichrome cell ends a double-size character's column: the next column of the row
    // below takes the row above's quadrant from its own character.
    SetUp();
    put_long(10, 5, 0x01, 0x8A, 0x21);
    put_long(11, 5, 0x05, 0xF8, 0xFF);
    put_long(11, 6, 0x03, 0x80, 0x47);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 3, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 4, 0);
    EXPECT_EQ(cell(7, 5), enlarged_cell(kFrame, 8, 4, 7));
}

} // namespace
