// The 80-column renderer: two characters per slot from block 0 of the character generator,
// colours from DOR and MAT, the four attribute bits and the 2 x 5 block mosaics.
#include "core/ef9345/ef9345_fixture.h"
#include "support/test_machine.h"

namespace {

// Block 0 codes whose glyphs are fixed: 0x7F every pixel of lines 0-9, 0x5F line 9 only,
// 0x7B pixel 0 of every line, 0x41 the capital A.
constexpr Lines kAllSet = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Lines kLine9 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
constexpr Lines kPixel0 = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
constexpr Lines kCapitalA = {0x00, 0x1C, 0x22, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00, 0x00};

class Ef9345Col80 : public Ef9345Test {
protected:
    void SetUp() override
    {
        Ef9345Test::SetUp();
        // 80 columns; background 4 (MAT); colours 1 (attribute bit 0 clear) and 2 (set).
        set_registers(0xC0, 0x04, 0x07, 0x21, 0x08);
    }
};

Cell chars6(const Lines& lines, int f, int b, bool underline = false)
{
    return glyph_cell(lines, f, b, underline, 6);
}

TEST_F(Ef9345Col80, TwoCharactersPerSlot)
{
    ASSERT_EQ(ef9345.pixel_repeat, 2);
    put_long(8, 0, 0x7F, 0x5F, 0x01); // first: attribute 0 (colour 1); second: 1 (colour 2)
    put_long(8, 39, 0x41, 0x7B, 0x10);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    EXPECT_EQ(half_cell(2, 2), chars6(kAllSet, 1, 4));
    EXPECT_EQ(half_cell(3, 2), chars6(kLine9, 2, 4));
    EXPECT_EQ(half_cell(80, 2), chars6(kCapitalA, 2, 4));
    EXPECT_EQ(half_cell(81, 2), chars6(kPixel0, 1, 4));
    // The borders stay whole cells of the margin colour, MAT bits 0-2.
    EXPECT_EQ(cell(0, 2), solid_cell(4));
    EXPECT_EQ(cell(41, 2), solid_cell(4));
}

TEST_F(Ef9345Col80, AttributeBits)
{
    struct Case {
        const char* what;
        uint8_t a; // attribute of the first character (high nibble of the slot's byte)
        uint8_t pat;
        int blink;
        bool mono;
        Cell expected;
    };
    // clang-format off
    const Case cases[] = {
        {"underline", 0x2, 0x07, 0, false, chars6(kCapitalA, 1, 4, true)},
        {"underline, colour 2", 0x3, 0x07, 0, false, chars6(kCapitalA, 2, 4, true)},
        {"negative", 0x8, 0x07, 0, false, chars6(kCapitalA, 4, 1)},
        {"flash, phase 1", 0x4, 0x47, 1, false, solid_cell(4, 6)},
        {"flash, phase 0", 0x4, 0x47, 0, false, chars6(kCapitalA, 1, 4)},
        {"flash not enabled", 0x4, 0x07, 1, false, chars6(kCapitalA, 1, 4)},
        {"flash and negative", 0xC, 0x47, 1, false, solid_cell(4, 6)},
        {"mono view does not apply", 0x1, 0x07, 0, true, chars6(kCapitalA, 2, 4)},
    };
    // clang-format on
    for (const Case& c : cases) {
        put_long(8, 5, 0x41, 0x7F, static_cast<uint8_t>(c.a << 4));
        ef9345.pat = c.pat;
        ef9345.mono_view = c.mono;
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1,
                          c.blink);
        EXPECT_EQ(half_cell(12, 2), c.expected) << c.what;
        EXPECT_EQ(half_cell(13, 2), chars6(kAllSet, 1, 4)) << c.what;
    }
}

TEST_F(Ef9345Col80, Mosaics)
{
    // Blocks in reading order: code bits 0-6, then attribute bits 1-3. Code 0xA5 sets blocks
    // 0, 2 and 5; attribute 0xA sets blocks 7 and 9 (and keeps colour 1).
    put_long(8, 0, 0xA5, 0xFF, 0xA0);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    const Cell expected = {"111444", "111444", "111444", "111444", "444111",
                           "444111", "444111", "444111", "444111", "444111"};
    EXPECT_EQ(half_cell(2, 2), expected);
    // 0xFF with attribute 0: seven blocks of colour 1, the last three background.
    const Cell second = {"111111", "111111", "111111", "111111", "111111",
                         "111111", "111444", "111444", "444444", "444444"};
    EXPECT_EQ(half_cell(3, 2), second);

    // Flash, negative and underline do not apply to mosaics.
    put_long(8, 0, 0xFF, 0x80, 0xE0);
    set_registers(0xC0, 0x04, 0x47, 0x21, 0x08);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 1);
    const Cell third = {"111111", "111111", "111111", "111111", "111111",
                        "111111", "111111", "111111", "111111", "111111"};
    EXPECT_EQ(half_cell(2, 2), third);
}

TEST_F(Ef9345Col80, GlyphsComeFromBlock0WhateverTheSetTable)
{
    for (const uint8_t*& set : ef9345.sets)
        set = ef9345.vram + 0x3800; // blank video memory
    put_long(8, 0, 0x41, 0x5F, 0x00);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    EXPECT_EQ(half_cell(2, 2), chars6(kCapitalA, 1, 4));
    EXPECT_EQ(half_cell(3, 2), chars6(kLine9, 1, 4));
}

} // namespace
