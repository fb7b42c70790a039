// The whole machine on the real BASIC 1.1: it boots to its banner and prompt, draws them, and
// answers a line typed on the keyboard matrix.
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/screen_text.h"
#include "machine/machine.h"
#include "media/screenshot.h"
#include "media/tape.h"
#include "support/basic_boot.h"
#include "support/machine_fixture.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

std::string screen_dump()
{
    std::string s;
    for (const std::string& row : screen_text_rows(ef9345))
        s += "|" + row + "|\n";
    return s;
}

// The first row at or below `from` that holds `text`, or -1.
int find_row(const std::string& text, int from = 0)
{
    const std::vector<std::string> rows = screen_text_rows(ef9345);
    for (int i = from; i < static_cast<int>(rows.size()); ++i)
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

// clang-format off
constexpr MatrixKey kKeys[] = {
    {'P', 4, 7}, {'R', 6, 2}, {'I', 4, 5}, {'N', 7, 2}, {'T', 6, 3}, {' ', 1, 2},
    {'2', 3, 6}, {'3', 3, 2}, {'+', 6, 1}, {'\r', 1, 5}, {'0', 5, 1}, {'1', 2, 5},
    {'G', 4, 3}, {'O', 4, 6}, {'U', 4, 4}, {'L', 7, 6}, {'S', 3, 0}, {'C', 2, 2},
    {'A', 1, 7}, {'D', 6, 7},
};
// clang-format on

// Holds the key down for 60 ms and lets it go for 60 ms: three interrupts each way, enough
// for the ROM's keyboard scan to see one press.
void press(char ch)
{
    for (const MatrixKey& k : kKeys) {
        if (k.ch == ch) {
            machine.ports[0x80 + k.row] &= static_cast<uint8_t>(~(1u << k.bit));
            run_emulated_ms(60);
            machine.ports[0x80 + k.row] |= static_cast<uint8_t>(1u << k.bit);
            run_emulated_ms(60);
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
        TARVIK_BOOT_BASIC();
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
    EXPECT_GT(front_end_calls.present, 140); // 50 frames per second
}

TEST_F(Basic11, DrawsBorderBackgroundAndGlyphs)
{
    const int row = find_row("Ok!");
    ASSERT_GE(row, 0) << screen_dump();
    const int col = static_cast<int>(screen_text_rows(ef9345)[row].find("Ok!"));
    auto pixel = [](int x, int y) { return screen.pixels[y * kScreenWidth + x]; };

    const uint32_t border = screen.palette[ef9345.margin_colour];
    EXPECT_EQ(pixel(0, 0), border);
    EXPECT_EQ(pixel(kScreenWidth - 1, kScreenHeight - 1), border);
    EXPECT_EQ(pixel(5, 135), border); // left border cell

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

    // The screenshot keeps one buffer pixel of three and stores the rows bottom-up.
    const std::vector<uint8_t> bmp = screenshot_bmp(ef9345, screen);
    ASSERT_EQ(bmp.size(), 54u + 336u * 270u * 4u);
    auto bmp_pixel = [&](int x, int y) {
        const size_t at = 54 + (static_cast<size_t>(269 - y) * 336 + x) * 4;
        return static_cast<uint32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16);
    };
    EXPECT_EQ(bmp_pixel(0, 0), border);
    EXPECT_EQ(bmp_pixel(x0 / 3, y0), background);
    for (int y = y0; y < y0 + 10; ++y)
        for (int x = x0; x < x0 + 24; x += 3)
            EXPECT_EQ(bmp_pixel(x / 3, y), pixel(x, y));
}

TEST_F(Basic11, AnswersALineTypedOnTheKeyboard)
{
    type("PRINT 2+3\r");
    run_emulated_ms(500);
    const int row = find_row("PRINT 2+3");
    ASSERT_GE(row, 0) << screen_dump();
    const std::vector<std::string> rows = screen_text_rows(ef9345);
    ASSERT_LT(row + 2, kTextRows);
    // The row below holds the result (after the attribute cell of column 0), then the prompt.
    EXPECT_EQ(rows[row + 1].substr(1), " 5" + std::string(37, ' ')) << screen_dump();
    EXPECT_EQ(rows[row + 2].substr(1, 3), "Ok!") << screen_dump();
}

TEST_F(Basic11, EscapeStopsAProgramAndKeepsItsText)
{
    type("10 GOTO 10\rRUN\r");
    run_emulated_ms(300);
    ASSERT_EQ(find_row("Ok!", 6), -1) << screen_dump(); // the loop is running
    program_reset(vg5000);
    run_emulated_ms(500);
    type("LIST\r");
    run_emulated_ms(300);
    const int list = find_row("LIST"); // the warm start cleared the screen
    ASSERT_GE(list, 0) << screen_dump();
    EXPECT_EQ(screen_text_rows(ef9345)[list + 1].substr(1, 10), "10 GOTO 10") << screen_dump();
}

TEST_F(Basic11, LoadWithoutATapeWaitsInTheReadLoop)
{
    tape_unload(vg5000);
    type("CLOAD\r");
    run_emulated_ms(500);
    // The sync trap succeeded; the ROM's own bit reader polls port 0xAF, which reads 0.
    // Apart from the interrupt handler, the processor stays in the ROM's cassette code from
    // the read-byte routine on, and no prompt comes back.
    int in_reader = 0;
    for (int i = 0; i < 22050; ++i) {
        run_cycles(vg5000, 181); // one sound sample at 4000 kHz
        in_reader += cpu.PC >= 0x3B4A && cpu.PC < 0x3D00;
    }
    EXPECT_GT(in_reader, 22050 * 9 / 10);
    const int load = find_row("CLOAD");
    ASSERT_GE(load, 0) << screen_dump();
    EXPECT_EQ(find_row("Ok!", load), -1) << screen_dump();
}

// What the screen shows in one character font: the picture, and the 10 lines of every cell of
// display rows 0-24 as the short-code renderer takes them from the glyph sets (after the
// double-size enlargement).
struct FontPicture {
    std::vector<uint32_t> pixels;
    std::array<std::array<std::array<uint8_t, 10>, kEf9345Columns>, kEf9345Rows> lines;
};

FontPicture draw_in_font(const uint8_t* image)
{
    ef9345_set_chargen(ef9345, ef9345_charsets, render_tracking, image);
    FontPicture p;
    for (int row = 0; row < kEf9345Rows; ++row) {
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          0);
        // After the row: column_state holds each cell's quadrant and the left neighbours'
        // states that ef9345_cell_offset reads, as they were when the cell was drawn.
        for (int col = 0; col < kEf9345Columns; ++col) {
            const int m = ef9345.origin + ef9345_cell_offset(ef9345, col, row);
            const uint8_t attr = ef9345.vram[m & kVramMask];
            const uint8_t k = ef9345.vram[(m + kPlane1Offset) & kVramMask];
            const bool mosaic = attr & 0x80;
            const uint8_t* glyph =
                (k & 0xE0) == 0x80
                    ? ef9345.sets[0] + glyph_offset(127, 0)
                    : ef9345.sets[((k >> 7) & 1) * 8 + (mosaic ? 2 : 0)] + glyph_offset(k, 0);
            uint8_t lines[10];
            for (int i = 0; i < 10; ++i)
                lines[i] = glyph[4 * i];
            if (ef9345.column_state[col + 1] != 0)
                ef9345_enlarge(lines, ef9345.column_state[col + 1]);
            std::memcpy(p.lines[row][col].data(), lines, 10);
        }
    }
    p.pixels.assign(screen.pixels, screen.pixels + kScreenWidth * kScreenHeight);
    return p;
}

bool cell_pixels_differ(const FontPicture& a, const FontPicture& b, int cell_x, int cell_y)
{
    for (int y = 10 * cell_y; y < 10 * cell_y + 10; ++y)
        for (int x = 24 * cell_x; x < 24 * cell_x + 24; ++x)
            if (a.pixels[y * kScreenWidth + x] != b.pixels[y * kScreenWidth + x])
                return true;
    return false;
}

TEST_F(Basic11, TheCharacterRomChangesThePromptExactlyWhereGlyphsDiffer)
{
    const std::string file = shared_path("roms/charset.rom");
    TARVIK_REQUIRE_SHARED(file);
    const std::vector<uint8_t> rom = read_file(file);
    ASSERT_EQ(rom.size(), static_cast<size_t>(kChargenSize));
    ASSERT_EQ(ef9345.mode, Ef9345Mode::short40);

    const FontPicture built_in = draw_in_font(nullptr);
    const FontPicture chip = draw_in_font(rom.data());
    int differing = 0, same_text = 0;
    for (int cy = 0; cy < kCellRows; ++cy)
        for (int cx = 0; cx < kCellColumns; ++cx) {
            const bool border = cx == 0 || cx == kCellColumns - 1 || cy == 0 || cy == kCellRows - 1;
            const bool glyphs_differ =
                !border && built_in.lines[cy - 1][cx - 1] != chip.lines[cy - 1][cx - 1];
            EXPECT_EQ(cell_pixels_differ(built_in, chip, cx, cy), glyphs_differ)
                << "cell " << cx << ", " << cy << "\n"
                << screen_dump();
            differing += glyphs_differ;
            same_text += !border && !glyphs_differ &&
                         built_in.lines[cy - 1][cx - 1] != std::array<uint8_t, 10>{};
        }
    // The banner and the prompt have characters of both kinds ("0" differs, "B" does not).
    EXPECT_GT(differing, 0);
    EXPECT_GT(same_text, 0);
}

} // namespace
