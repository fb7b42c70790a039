// The screen buffer's palette and cell plotting, and the screenshot bitmap built from it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ef9345/ef9345_fixture.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "media/screenshot.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

using ScreenTest = Ef9345Test;

// Joins four bytes, lowest first, starting at offset at; at + 3 must lie inside the vector, as
// nothing checks it. The top byte is cast before its shift because a byte promotes to int, where
// 0x80 << 24 would not fit.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint32_t u16(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

// A directory of its own for each test, removed afterwards.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string, and path is taken from it only after the call has succeeded.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvik-bmp-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload reports failure without throwing a filesystem_error; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Bit 0 of an entry's number gives red, bit 1 green and bit 2 blue, so 3 is 0xFFFF00. Bit 3
// changes nothing: 9 is red like 1.
TEST_F(ScreenTest, PaletteEntries)
{
    // clang-format off
    const std::pair<int, uint32_t> cases[] = {
        {0, 0x000000}, {1, 0xFF0000}, {2, 0x00FF00}, {3, 0xFFFF00}, {4, 0x0000FF},
        {5, 0xFF00FF}, {6, 0x00FFFF}, {7, 0xFFFFFF}, {8, 0x000000}, {9, 0xFF0000},
        {15, 0xFFFFFF},
    };
    // clang-format on
    for (auto [i, colour] : cases)
        EXPECT_EQ(screen.palette[i], colour) << i;
}

TEST_F(ScreenTest, PlotCellsAndHalfCells)
{
    // Pixel k of line i has colour (i + k) & 15: entries 8-15 show like 0-7.
    uint8_t block[80];
    for (int i = 0; i < 80; ++i)
        block[i] = static_cast<uint8_t>((i / 8 + i % 8) | (i & 8));
    // The bottom-right cell starts at x = 41 * 24 = 984, y = 26 * 10 = 260. Each block pixel
    // covers three screen pixels, hence x / 3 below.
    screen_plot_cell(screen, block, 41, 26);
    for (int i = 0; i < 10; ++i) {
        for (int x = 0; x < 24; ++x) {
            const uint32_t expected = screen.palette[(i + x / 3) & 7];
            ASSERT_EQ(screen.pixels[(260 + i) * kScreenWidth + 984 + x], expected) << i << "," << x;
        }
    }
    // The cell's last pixel is also the last of the buffer: 269 * 1008 + 1007 = 272159.
    EXPECT_EQ(&screen.pixels[269 * kScreenWidth + 1007], &screen.pixels[272159]);
    EXPECT_EQ(screen.pixels[272159], screen.palette[(9 + 7) & 7]);
    EXPECT_EQ(screen.pixels[260 * kScreenWidth + 983], kUntouched); // left neighbour

    // An 80-column character: pixels 0, 3 and 5 of each line in the foreground.
    uint8_t lines[10];
    std::fill(lines, lines + 10, uint8_t(0x29));
    // Half cells are 12 screen pixels wide, two per character pixel, so number 3 covers x 36 to
    // 47. Bit 0 is the leftmost pixel.
    screen_plot_half_cell_bits(screen, lines, 6, 1, 3, 0);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(screen.pixels[9 * kScreenWidth + 36 + x],
                  screen.palette[(0x29 >> (x / 2)) & 1 ? 6 : 1])
            << x;
    EXPECT_EQ(screen.pixels[35], kUntouched);
    EXPECT_EQ(screen.pixels[48], kUntouched);

    // Cells outside the grid are not drawn.
    std::vector<uint32_t> before(screen.pixels, screen.pixels + kScreenWidth * kScreenHeight);
    // Each call is one step past an edge: columns end at 41, rows at 26, half cells at 83. The
    // whole buffer is compared because an unchecked column 42 would land at the left edge of the
    // following lines.
    screen_plot_cell(screen, block, 42, 0);
    screen_plot_cell(screen, block, 0, 27);
    screen_plot_cell(screen, block, -1, 3);
    screen_plot_half_cell_bits(screen, lines, 6, 1, 84, 0);
    screen_fill_cell(screen, 5, -1, 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.pixels));
}

// A buffer whose every pixel tells its position: 0x00yyyxxx-like, low 24 bits only.
void number_pixels()
{
    // x stays below 4096, so it never runs into y's bits; the largest value, 269 << 12 | 1007 =
    // 0x10D3EF, fits in 24 bits.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            screen.pixels[y * kScreenWidth + x] = static_cast<uint32_t>(y << 12 | x);
}

TEST_F(ScreenTest, BitmapHeadersAndPixelOrder)
{
    struct Case {
        int pixel_repeat;
        // The width is 1008 / pixel_repeat and the size 54 header bytes plus 4 per pixel: 54 + 4 *
        // 336 * 270 = 362934.
        uint32_t width, size;
    };
    for (const Case& c : {Case{3, 336, 362934}, Case{2, 504, 544374}}) {
        ef9345.pixel_repeat = c.pixel_repeat;
        number_pixels();
        const std::vector<uint8_t> bmp = screenshot_bmp(ef9345, screen);
        ASSERT_EQ(bmp.size(), c.size);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        const std::pair<size_t, uint32_t> fields32[] = {
            {2, c.size}, {10, 54}, {14, 40}, {18, c.width}, {22, 270}, {30, 0},
            {34, 0},     {38, 0},  {42, 0},  {46, 0},       {50, 0},
        };
        for (auto [at, value] : fields32)
            EXPECT_EQ(u32(bmp, at), value) << at;
        EXPECT_EQ(u16(bmp, 6), 0u);
        EXPECT_EQ(u16(bmp, 8), 0u);
        EXPECT_EQ(u16(bmp, 26), 1u);
        EXPECT_EQ(u16(bmp, 28), 32u);
        // Rows bottom-up, every pixel_repeat-th pixel, blue-green-red-0.
        for (uint32_t row = 0; row < 270; ++row) {
            for (uint32_t i = 0; i < c.width; ++i) {
                const size_t at = 54 + 4 * (row * c.width + i);
                const uint32_t expected = (269 - row) << 12 | i * c.pixel_repeat;
                ASSERT_EQ(u32(bmp, at), expected) << row << "," << i;
            }
        }
        EXPECT_EQ(bmp[54], 0x00); // first stored pixel: x = 0, y = 269
        EXPECT_EQ(bmp[55], 0xD0); // (269 << 12) = 0x10D000: blue 00, green D0, red 10
        EXPECT_EQ(bmp[56], 0x10);
        EXPECT_EQ(bmp[57], 0x00);
    }
}

TEST_F(ScreenTest, OneEmulatedPixelIsOneBitmapPixel)
{
    // A vertical line in character pixel 3 of cell (5, 4): bitmap column 5 * 8 + 3 = 43.
    uint8_t block[80] = {};
    for (int i = 0; i < 10; ++i)
        block[8 * i + 3] = 7;
    // Every bitmap pixel is compared below, so the cells around the line need a known colour
    // first.
    for (int y = 0; y < kCellRows; ++y)
        for (int x = 0; x < kCellColumns; ++x)
            screen_fill_cell(screen, x, y, 0);
    screen_plot_cell(screen, block, 5, 4);
    const std::vector<uint8_t> bmp = screenshot_bmp(ef9345, screen);
    for (int row = 0; row < 270; ++row) {
        const int y = 269 - row;
        for (int i = 0; i < 336; ++i) {
            // Stored rows 220 to 229 hold the line, since y = 269 - row.
            const bool white = i == 43 && y >= 40 && y < 50;
            ASSERT_EQ(u32(bmp, 54 + 4 * (row * 336 + i)), white ? 0xFFFFFFu : 0u) << i << "," << y;
        }
    }
}

TEST_F(ScreenTest, WriteCreatesOrReplacesTheFile)
{
    TempDir dir;
    const std::string path = dir.path + "/shot.bmp";
    number_pixels();
    ASSERT_TRUE(screenshot_write(ef9345, screen, path.c_str()));
    EXPECT_EQ(read_file(path), screenshot_bmp(ef9345, screen));

    ef9345.pixel_repeat = 2; // an existing file is replaced whole
    ASSERT_TRUE(screenshot_write(ef9345, screen, path.c_str()));
    const std::vector<uint8_t> bytes = read_file(path);
    EXPECT_EQ(bytes.size(), 544374u);
    EXPECT_EQ(bytes, screenshot_bmp(ef9345, screen));
    // A single entry shows that no temporary file stays beside the target after two writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(ScreenTest, FailedWritesLeaveNothingBehind)
{
    TempDir dir;
    // Inside a missing directory.
    const std::string missing = dir.path + "/none/shot.bmp";
    EXPECT_FALSE(screenshot_write(ef9345, screen, missing.c_str()));
    // A failed write must not create the missing parent directory either.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/none"));

    // The target is a directory: it stays, and no temporary file is left.
    const std::string folder = dir.path + "/folder.bmp";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(screenshot_write(ef9345, screen, folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The one entry is folder.bmp itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    EXPECT_FALSE(screenshot_write(ef9345, screen, ""));
    EXPECT_FALSE(screenshot_write(ef9345, screen, nullptr));
}

} // namespace
