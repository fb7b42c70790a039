// The whole machine on the real BASIC 1.1: it boots to its banner and prompt, draws them, and
// answers a line typed on the keyboard matrix.
#include <string>
#include <vector>

#include "ef9345/ef9345.h"
#include "host/screen_buffer.h"
#include "machine/machine.h"
#include "machine/reset.h"
#include "machine/rom_images.h"
#include "machine/scheduler.h"
#include "machine/screen_text.h"
#include "machine_fixture.h"
#include "shell/settings.h"
#include "support/shared_data.h"

namespace {

constexpr int kCyclesPerSample = 4000 * 1000 / 22050;   // 181

void run_ms(int ms)
{
    for (int i = 0; i < ms * 22050 / 1000; ++i)
        run_cycles(kCyclesPerSample);
}

std::string screen_dump()
{
    std::string s;
    for (const std::string& row : screen_text_rows())
        s += "|" + row + "|\n";
    return s;
}

int find_row(const std::string& text)
{
    const std::vector<std::string> rows = screen_text_rows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].find(text) != std::string::npos)
            return i;
    return -1;
}

// A key of the matrix: row (port 0x80 + row) and bit, 0 while pressed.
struct MatrixKey {
    char ch;
    int row;
    int bit;
};

constexpr MatrixKey kKeys[] = {
    {'P', 4, 7}, {'R', 6, 2}, {'I', 4, 5}, {'N', 7, 2}, {'T', 6, 3}, {' ', 1, 2},
    {'2', 3, 6}, {'3', 3, 2}, {'+', 6, 1}, {'\r', 1, 5}, {'0', 5, 1}, {'1', 2, 5},
    {'G', 4, 3}, {'O', 4, 6}, {'U', 4, 4},
};

// Holds the key down for 60 ms and lets it go for 60 ms: three interrupts each way, enough
// for the ROM's keyboard scan to see one press.
void press(char ch)
{
    for (const MatrixKey& k : kKeys) {
        if (k.ch == ch) {
            machine.ports[0x80 + k.row] &= static_cast<uint8_t>(~(1u << k.bit));
            run_ms(60);
            machine.ports[0x80 + k.row] |= static_cast<uint8_t>(1u << k.bit);
            run_ms(60);
            return;
        }
    }
    FAIL() << "no matrix key for '" << ch << "'";
}

void type(const char* text)
{
    for (; *text != '\0'; ++text)
        press(*text);
}

class Basic11 : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        const std::string rom = shared_path("roms/vg5k11.bin");
        TARVIK_REQUIRE_SHARED(rom);
        const RomLoadReport r = rom_load_images(shared_path("roms").c_str());
        ASSERT_TRUE(r.usable[1]) << r.message;
        settings.rom_version = 1;
        hard_reset();
        run_ms(3000);
    }
};

TEST_F(Basic11, BootsToTheBannerAndPrompt)
{
    EXPECT_EQ(ef9345.mode, Ef9345Mode::short40);
    // The banner's first line is double height and double width: each letter fills two
    // cells of two rows, the cells to the right holding the same code.
    const int banner = find_row("VVGG  55000000  BBAASSIICC");
    EXPECT_GE(banner, 1) << screen_dump();
    EXPECT_EQ(find_row("BBAASSIICC version 1.1"), banner + 1) << screen_dump();
    EXPECT_EQ(find_row("13758 octets disponibles"), banner + 2) << screen_dump();
    EXPECT_EQ(find_row("Ok!"), banner + 3) << screen_dump();
    EXPECT_GT(front_end_calls.present, 140);   // 50 frames per second
}

TEST_F(Basic11, DrawsBorderBackgroundAndGlyphs)
{
    const int row = find_row("Ok!");
    ASSERT_GE(row, 0) << screen_dump();
    const int col = static_cast<int>(screen_text_rows()[row].find("Ok!"));
    auto pixel = [](int x, int y) { return screen.pixels[y * kScreenWidth + x]; };

    const uint32_t border = screen.palette[ef9345.margin_colour];
    EXPECT_EQ(pixel(0, 0), border);
    EXPECT_EQ(pixel(kScreenWidth - 1, kScreenHeight - 1), border);
    EXPECT_EQ(pixel(5, 135), border);   // left border cell

    // The cell of the 'O': buffer cell (col + 1, row + 1); its line 0 is background, and
    // some pixel of lines 1-7 has another colour (the glyph).
    const int x0 = 24 * (col + 1);
    const int y0 = 10 * (row + 1);
    const uint32_t background = pixel(x0, y0);
    int glyph_pixels = 0;
    for (int y = y0 + 1; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 24; ++x)
            glyph_pixels += pixel(x, y) != background;
    EXPECT_GT(glyph_pixels, 10);
    // A blank cell at the end of the prompt row is background only.
    int blank_pixels = 0;
    for (int y = y0; y < y0 + 10; ++y)
        for (int x = 24 * 40; x < 24 * 41; ++x)
            blank_pixels += pixel(x, y) != background;
    EXPECT_EQ(blank_pixels, 0);
}

TEST_F(Basic11, AnswersALineTypedOnTheKeyboard)
{
    type("PRINT 2+3\r");
    run_ms(500);
    const int row = find_row("PRINT 2+3");
    ASSERT_GE(row, 0) << screen_dump();
    const std::vector<std::string> rows = screen_text_rows();
    ASSERT_LT(row + 2, kTextRows);
    // The row below holds the result (after the attribute cell of column 0), then the prompt.
    EXPECT_EQ(rows[row + 1].substr(1), " 5" + std::string(37, ' ')) << screen_dump();
    EXPECT_EQ(rows[row + 2].substr(1, 3), "Ok!") << screen_dump();
}

} // namespace
