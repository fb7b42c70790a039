// Addresses past the end of video memory: plane offsets above a high pointer address, pages
// with ROR bit 7 set, and bulk rows past row 31. Every such access wraps inside the 16 KB
// (plane and page addresses modulo 0x4000; display rows past 31 continue at row 8). The
// sanitizer build runs these with bounds checking on the video memory array.
#include <random>

#include "core/ef9345/ef9345_fixture.h"
#include "support/test_machine.h"

namespace {

using Ef9345Folding = Ef9345Test;

TEST_F(Ef9345Folding, PlaneAccessesAboveTheTopWrapToTheStart)
{
    ef9345.reg[6] = 0x3F; // row 31 with address bit 13
    ef9345.reg[7] = 0xFF; // column 63 with bits 11 and 12: A = 0x3FFF
    ef9345.reg[1] = 0x11;
    ef9345.reg[2] = 0x22;
    ef9345.reg[3] = 0x33;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x00);
    EXPECT_EQ(ef9345.vram[0x3FFF], 0x11);
    EXPECT_EQ(ef9345.vram[0x07FF], 0x22); // 0x47FF
    EXPECT_EQ(ef9345.vram[0x0FFF], 0x33); // 0x4FFF
    ef9345.reg[1] = ef9345.reg[2] = ef9345.reg[3] = 0;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x08);
    EXPECT_EQ(ef9345.reg[1], 0x11);
    EXPECT_EQ(ef9345.reg[2], 0x22);
    EXPECT_EQ(ef9345.reg[3], 0x33);

    // 80 columns: both halves of the pair at 0x37C5 / 0x3FC5 share the byte at 0x07C5.
    ef9345.reg[7] = 0x45;
    ef9345.reg[1] = 0x41;
    ef9345.reg[3] = 0xA0;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x51);
    ef9345.reg[1] = 0x42;
    ef9345.reg[3] = 0x0B;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x51);
    EXPECT_EQ(ef9345.vram[0x37C5], 0x41);
    EXPECT_EQ(ef9345.vram[0x3FC5], 0x42);
    EXPECT_EQ(ef9345.vram[0x07C5], 0xAB);
    ef9345.reg[7] = 0xC5;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x58);
    EXPECT_EQ(ef9345.reg[3], 0xAB);

    // A three-plane move between the two highest blocks, the whole 1280 characters.
    ef9345.vram[0x3FC0] = 0x5E;
    ef9345.vram[0x07C0] = 0x6E;
    ef9345.reg[6] = 0x3F;
    ef9345.reg[7] = 0xC0; // source 0x3FC0: planes at 0x47C0 and 0x4FC0
    ef9345.reg[4] = 0x3F;
    ef9345.reg[5] = 0xC0;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0xF6);
    EXPECT_EQ(ef9345.busy, 8 + 1280 * 48);
}

TEST_F(Ef9345Folding, PagesWithRorBit7AndRowsPast31)
{
    put_glyph(kSet8, 0x01, kDiagonal);
    set_registers(0x00, 0x00, 0x07, kTestDor, 0xFF); // origin 0x7000, first row 31
    ASSERT_EQ(ef9345.origin, 0x7000);
    // Display row 1 is row 31 of the page at 0x7000, read as 0x3000: plane 2 wraps to 0x07C0.
    ef9345.vram[0x37C0] = 0x01;
    ef9345.vram[0x3FC0] = 0x80;
    ef9345.vram[0x07C0] = 0x30;
    // Display row 2 would be row 32: row 8, at 0x3200, 0x3A00 and 0x0200.
    ef9345.vram[0x3200] = 0x01;
    ef9345.vram[0x3A00] = 0x80;
    ef9345.vram[0x0200] = 0x52;
    render_frame();
    EXPECT_EQ(cell(1, 2), glyph_cell(kDiagonal, 3, 0));
    EXPECT_EQ(cell(1, 3), glyph_cell(kDiagonal, 5, 2));

    // Short codes: attribute at 0x37C0, character at 0x3FC0.
    set_registers(0x00, 0x00, 0x87, kTestDor, 0xFF);
    ef9345.vram[0x37C0] = 0x06;
    ef9345.vram[0x3FC0] = 0xA1;
    put_glyph(kSet8, 0x21, kFrame);
    ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, 1, 0);
    EXPECT_EQ(cell(1, 2), glyph_cell(kFrame, 6, 0));
}

TEST_F(Ef9345Folding, RandomMemoryAndRegistersStayInside)
{
    std::mt19937 random(9345);
    auto byte = [&random] { return static_cast<uint8_t>(random()); };
    const uint8_t tgs_values[] = {0x00, 0x20, 0x80, 0xC0, 0xE0, 0x40};
    const uint8_t pat_values[] = {0x00, 0x7F, 0x80, 0xFF};
    for (int frame = 0; frame < 120; ++frame) {
        for (uint8_t& b : ef9345.vram)
            b = byte();
        for (uint8_t& r : ef9345.reg)
            r = byte();
        set_registers(tgs_values[frame % 6], byte(), pat_values[(frame / 6) % 4], byte(), byte());
        ef9345.mono_view = (frame & 2) != 0;
        render_frame(frame & 1);
        for (int i = 0; i < kScreenWidth * kScreenHeight; i += 7)
            ASSERT_GE(colour_at(i % kScreenWidth, i / kScreenWidth), 0) << frame;
        for (int q : ef9345.column_state)
            ASSERT_TRUE(q == 0 || q == 1 || q == 2 || q == 3 || q == 4 || q == 5 || q == 8 ||
                        q == 10 || q == 12);
        // Commands on random pointers, block moves included.
        for (int n = 0; n < 64; ++n) {
            ef9345.reg[4] = byte();
            ef9345.reg[5] = byte();
            ef9345.reg[6] = byte();
            ef9345.reg[7] = byte();
            ef9345_execute(ef9345, ef9345_charsets, render_tracking, byte());
        }
    }
}

} // namespace
