// The video chip's view model: a user-defined character written into video memory by the
// chip's own byte-write command shows in the user set's sheet where its code is, the
// registers and pointers are decoded, and the memory rows cover the 16 KB.
#include "debugger/video_view.h"

#include <memory>

#include <gtest/gtest.h>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"

namespace {

struct Chip {
    Ef9345 e{};
    Ef9345Charsets charsets = ef9345_initial_charsets();
    RenderTracking tracking{};
};

// Register n written, with the command in R0 run when execute is set.
void put(Chip& c, int n, uint8_t value, bool execute = false)
{
    ef9345_write(c.e, c.charsets, c.tracking, static_cast<uint8_t>(0x20 | n | (execute ? 8 : 0)),
                 value);
}

// One byte written at `address` of video memory by the chip's write command (0x30), the main
// pointer set to the R6/R7 values that give that address.
void write_byte(Chip& c, uint16_t address, uint8_t value)
{
    for (int r6 = 0; r6 < 256; ++r6)
        for (int r7 = 0; r7 < 256; ++r7) {
            c.e.reg[6] = static_cast<uint8_t>(r6);
            c.e.reg[7] = static_cast<uint8_t>(r7);
            if (ef9345_pointer_address(c.e, kMainPointer) != address)
                continue;
            put(c, 1, value);
            put(c, 0, 0x30, true);
            return;
        }
    FAIL() << "no pointer reaches " << address;
}

TEST(VideoView, AUserDefinedCharacterShowsInItsSheet)
{
    auto c = std::make_unique<Chip>();
    ef9345_init(c->e, c->charsets, c->tracking);
    put(*c, 1, 0x03);       // DOR: the user-defined set at 3 * 0x800
    put(*c, 0, 0x84, true); // set DOR from R1
    constexpr int kCode = 5;
    const auto bits = [](int y) {
        return static_cast<uint8_t>((1 << (y % 8)) | (0x80 >> (y % 8)));
    };
    for (int y = 0; y < kGlyphLines; ++y)
        write_byte(*c, static_cast<uint16_t>(0x1800 + glyph_offset(kCode, y)), bits(y));

    VideoView v;
    video_view_build(v, c->e, c->charsets, 7);
    const GlyphSheet& sheet = v.user[0];
    ASSERT_EQ(sheet.width, 128);
    ASSERT_EQ(sheet.height, 80);
    for (int code : {kCode, kCode + 1})
        for (int y = 0; y < kGlyphCellHeight; ++y)
            for (int x = 0; x < kGlyphCellWidth; ++x) {
                const int px = code % kGlyphSheetColumns * kGlyphCellWidth + x;
                const int py = code / kGlyphSheetColumns * kGlyphCellHeight + y;
                const int want = code == kCode ? (bits(y) >> x) & 1 : 0;
                EXPECT_EQ(sheet.pixels[static_cast<size_t>(py * sheet.width + px)], want)
                    << "code " << code << " x " << x << " y " << y;
            }
    // The generator's first block has the letter A drawn; the rows and registers are there.
    int lit = 0;
    for (int y = 0; y < kGlyphCellHeight; ++y)
        for (int x = 0; x < kGlyphCellWidth; ++x)
            lit += v.blocks[0].pixels[static_cast<size_t>((4 * 10 + y) * 128 + 8 + x)];
    EXPECT_GT(lit, 10);
    EXPECT_EQ(v.beam_row, 7);
    ASSERT_EQ(v.vram_rows.size(), 1024u);
    EXPECT_EQ(v.vram_rows[0x1840 / 16].substr(0, 11), "1840  00 81");
    EXPECT_EQ(v.characters.size(), 25u);
    EXPECT_EQ(v.attributes[0].size(), 80u);
    bool dor_shown = false;
    for (const std::string& line : v.registers)
        dor_shown |= line.rfind("DOR 03  user set at 1800", 0) == 0;
    EXPECT_TRUE(dor_shown);
}

} // namespace
