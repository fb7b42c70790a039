// The short-code renderer: serial background from mosaic cells, delimiters and their serial
// attributes, sets, negative, flash, double size and mono view.
#include "core/ef9345/ef9345_fixture.h"
#include "support/test_machine.h"

namespace {

// K = 0xA1 is code 0x21 of set 8 (character byte bit 7 set, alphanumeric attribute); K = 0xA0 a
// blank code of set 8 or, in a mosaic cell, of set 10.
constexpr uint8_t kOwnGlyph = 0xA1;
constexpr uint8_t kBlank = 0xA0;

class Ef9345Short : public Ef9345Test {
protected:
    void SetUp() override
    {
        Ef9345Test::SetUp();
        set_registers(0x00, 0x00, 0x87, kTestDor, 0x08); // short codes, rows shown
        put_glyph(kSet8, 0x21, kDiagonal);
        put_glyph(kSet10, 0x25, kFrame);
    }
};

TEST_F(Ef9345Short, MosaicCellsCarryTheirBackgroundAlongTheRow)
{
    for (int x = 0; x < 40; ++x) {
        put_short(8, x, 0x07, kOwnGlyph); // white diagonal
        put_short(9, x, 0x07, kOwnGlyph);
    }
    put_short(8, 2, 0xA0, kBlank);  // mosaic, background 2
    put_short(8, 10, 0xF3, kBlank); // mosaic, background 7
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 2, 0);
    EXPECT_EQ(cell(1, 2), glyph_cell(kDiagonal, 7, 0));
    EXPECT_EQ(cell(2, 2), glyph_cell(kDiagonal, 7, 0));
    EXPECT_EQ(cell(3, 2), solid_cell(2));
    for (int x = 3; x < 10; ++x)
        EXPECT_EQ(cell(x + 1, 2), glyph_cell(kDiagonal, 7, 2)) << x;
    EXPECT_EQ(cell(11, 2), solid_cell(7));
    EXPECT_EQ(cell(12, 2), glyph_cell(kDiagonal, 7, 7));
    EXPECT_EQ(cell(40, 2), glyph_cell(kDiagonal, 7, 7));
    // The next row starts black again.
    EXPECT_EQ(cell(1, 3), glyph_cell(kDiagonal, 7, 0));
    EXPECT_EQ(cell(40, 3), glyph_cell(kDiagonal, 7, 0));
}

TEST_F(Ef9345Short, DelimitersSetConcealAndUnderlineForTheRestOfTheRow)
{
    struct Case {
        uint8_t pat;
        Cell delimiter, after;
    };
    // clang-format off
    const Case cases[] = {
        // Conceal enabled: the delimiter and what follows show the background only.
        {0x8F, solid_cell(0), solid_cell(0)},
        // Conceal not enabled: a solid block of its colour, then underlined characters.
        {0x87, solid_cell(6), glyph_cell(kDiagonal, 3, 0, true)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        set_registers(0x00, 0x00, c.pat, kTestDor, 0x08);
        for (int x = 0; x < 40; ++x) {
            put_short(8, x, 0x03, kOwnGlyph);
            put_short(9, x, 0x03, kOwnGlyph);
        }
        put_short(8, 1, 0x06, 0x85);  // delimiter: conceal and underline
        put_short(8, 20, 0x06, 0x80); // delimiter: clears them
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 2, 0);
        SCOPED_TRACE(testing::Message() << "pat " << int(c.pat));
        EXPECT_EQ(cell(1, 2), glyph_cell(kDiagonal, 3, 0));
        EXPECT_EQ(cell(2, 2), c.delimiter);
        for (int x = 2; x < 20; ++x)
            EXPECT_EQ(cell(x + 1, 2), c.after) << x;
        EXPECT_EQ(cell(21, 2), solid_cell(6));
        EXPECT_EQ(cell(22, 2), glyph_cell(kDiagonal, 3, 0));
        EXPECT_EQ(cell(1, 3), glyph_cell(kDiagonal, 3, 0)); // the next row starts clear
        EXPECT_EQ(cell(3, 3), glyph_cell(kDiagonal, 3, 0));
    }
}

TEST_F(Ef9345Short, CellAttributes)
{
    struct Case {
        const char* what;
        uint8_t p, k, pat;
        int blink;
        bool mono;
        Cell expected;
    };
    // clang-format off
    const Case cases[] = {
        {"set 8", 0x05, kOwnGlyph, 0x87, 0, false, glyph_cell(kDiagonal, 5, 0)},
        {"set 10 in a mosaic cell", 0xC5, 0xA5, 0x87, 0, false, glyph_cell(kFrame, 5, 4)},
        {"negative", 0x45, kOwnGlyph, 0x87, 0, false, glyph_cell(kDiagonal, 0, 5)},
        {"no negative in a mosaic cell", 0xC5, kBlank, 0x87, 0, false, solid_cell(4)},
        {"flash, phase 1", 0x0D, kOwnGlyph, 0xC7, 1, false, solid_cell(0)},
        {"flash, phase 0", 0x0D, kOwnGlyph, 0xC7, 0, false, glyph_cell(kDiagonal, 5, 0)},
        {"flash not enabled", 0x0D, kOwnGlyph, 0x87, 1, false, glyph_cell(kDiagonal, 5, 0)},
        {"mono view", 0xC5, 0xA5, 0x87, 0, true, glyph_cell(kFrame, 7, 0)},
    };
    // clang-format on
    for (const Case& c : cases) {
        put_short(8, 0, c.p, c.k);
        set_registers(0x00, 0x00, c.pat, kTestDor, 0x08);
        ef9345.mono_view = c.mono;
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1,
                          c.blink);
        EXPECT_EQ(cell(1, 2), c.expected) << c.what;
    }
}

TEST_F(Ef9345Short, DoubleSize)
{
    put_short(8, 4, 0x32, kOwnGlyph); // double width and height, colour 2
    put_short(8, 5, 0x07, kBlank);    // hidden by the right half
    put_short(9, 4, 0x03, kOwnGlyph);
    put_short(10, 0, 0x25, kOwnGlyph); // double width only
    put_short(10, 1, 0xB0, kBlank);    // a mosaic cell would set its background, but it is
                                       // not read: the right half re-reads column 0
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 2, 0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 3, 0);
    EXPECT_EQ(cell(5, 2), enlarged_cell(kDiagonal, 1, 2, 0));
    EXPECT_EQ(cell(6, 2), enlarged_cell(kDiagonal, 2, 2, 0));
    EXPECT_EQ(cell(5, 3), enlarged_cell(kDiagonal, 4, 3, 0));
    EXPECT_EQ(cell(6, 3), enlarged_cell(kDiagonal, 8, 3, 0));
    EXPECT_EQ(cell(1, 4), enlarged_cell(kDiagonal, 5, 5, 0));
    EXPECT_EQ(cell(2, 4), enlarged_cell(kDiagonal, 10, 5, 0));

    // A mosaic cell asks for no double size.
    SetUp();
    put_short(8, 4, 0xB2, 0xA5);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    EXPECT_EQ(cell(5, 2), glyph_cell(kFrame, 2, 3));
}

} // namespace
