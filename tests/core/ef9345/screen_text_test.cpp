// Decoding the displayed page into text, with small video-memory fixtures.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ef9345/ef9345.h"
#include "ef9345/screen_text.h"
#include "support/test_machine.h"

namespace {

// The BASIC's set-up: short codes, every row displayed, bulk rows from video memory row 8.
class ScreenText : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(ef9345.vram, 0, sizeof ef9345.vram);
        ef9345.mode = Ef9345Mode::short40;
        ef9345.tgs = 0;
        ef9345.pat = 0x07;
        ef9345.ror = 0x08;
        ef9345.origin = 0;
        // Every cell a space on a black background.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x)
                ef9345.vram[0x800 + 64 * y + x] = 0x20;
    }
    // Short-code cell: attribute byte in plane 0, character byte in plane 1.
    void put_short(int y, int x, uint8_t attribute, uint8_t code)
    {
        ef9345.vram[64 * y + x] = attribute;
        ef9345.vram[0x800 + 64 * y + x] = code;
    }
    void put_text(int y, int x, const char* text)
    {
        for (; *text != '\0'; ++text)
            put_short(y, x++, 0x07, static_cast<uint8_t>(*text));
    }
};

TEST_F(ScreenText, RowsComeFromTheServiceRowAndTheBulkAtRor)
{
    put_text(0, 0, "SERVICE");
    put_text(8, 2, "Ok");
    put_text(31, 39, "Z");
    const auto rows = screen_text_rows(ef9345);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(0, 8), "SERVICE ");
    EXPECT_EQ(rows[1], "  Ok" + std::string(36, ' '));
    EXPECT_EQ(rows[24][39], 'Z');

    ef9345.tgs = 0x20; // service row from video memory row 1
    put_text(1, 0, "ONE");
    EXPECT_EQ(screen_text_rows(ef9345)[0].substr(0, 3), "ONE");

    ef9345.ror = 0x09; // bulk moved by one row
    EXPECT_EQ(screen_text_rows(ef9345)[23][39], 'Z');
}

TEST_F(ScreenText, NonTextCellsShowAsDots)
{
    put_short(8, 0, 0xA0, 0x20); // mosaic cell (attribute bit 7)
    put_short(8, 1, 0x07, 0x85); // delimiter
    put_short(8, 2, 0x07, 0xC1); // set in video memory
    put_short(8, 3, 0x07, 0x05); // accented letter of the built-in set
    put_short(8, 4, 0x07, 0x7F); // block glyph
    put_short(8, 5, 0x07, 0x7A); // 'z', the last ASCII code of the set
    EXPECT_EQ(screen_text_rows(ef9345)[1].substr(0, 7), ".....z ");
}

TEST_F(ScreenText, BlankedRowsAreSpaces)
{
    put_text(0, 0, "S");
    put_text(8, 0, "A");  // display row 1
    put_text(19, 0, "B"); // display row 12
    ef9345.pat = 0x04;    // only rows 12-24 shown
    const auto rows = screen_text_rows(ef9345);
    EXPECT_EQ(rows[0], std::string(40, ' '));
    EXPECT_EQ(rows[1], std::string(40, ' '));
    EXPECT_EQ(rows[12][0], 'B');
}

TEST_F(ScreenText, LongCodesAndEightyColumns)
{
    ef9345.mode = Ef9345Mode::long40;
    ef9345.vram[64 * 8 + 0] = 'L'; // code in plane 0, set 0
    ef9345.vram[0x800 + 64 * 8 + 0] = 0x00;
    ef9345.vram[64 * 8 + 1] = 'Q';
    ef9345.vram[0x800 + 64 * 8 + 1] = 0x20; // set 2: mosaics
    ef9345.vram[64 * 8 + 2] = 'C';
    ef9345.vram[0x800 + 64 * 8 + 2] = 0xC0; // quadrichrome
    ef9345.vram[64 * 8 + 3] = 'U';
    ef9345.vram[0x800 + 64 * 8 + 3] = 0x10; // set 1 (underlined copy)
    EXPECT_EQ(screen_text_rows(ef9345)[1].substr(0, 4), "L..U");

    ef9345.mode = Ef9345Mode::col80;
    ef9345.vram[64 * 8 + 0] = 'a';
    ef9345.vram[0x800 + 64 * 8 + 0] = 'b';
    ef9345.vram[64 * 8 + 1] = 0x81; // mosaic
    ef9345.vram[0x800 + 64 * 8 + 1] = 'd';
    const auto rows = screen_text_rows(ef9345);
    EXPECT_EQ(rows[1].size(), 80u);
    EXPECT_EQ(rows[1].substr(0, 4), "ab.d");
}

TEST_F(ScreenText, AddressesFoldIntoVideoMemory)
{
    ef9345.origin = 0x7000;                     // the highest origin the registers can give
    ef9345.ror = 0x1F;                          // bulk rows run past row 31
    const auto rows = screen_text_rows(ef9345); // must stay inside vram (checked by the sanitizer)
    EXPECT_EQ(rows.size(), 25u);
}

} // namespace
