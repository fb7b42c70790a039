// Change tracking of the row renderer: a row is drawn again only when something it is drawn
// from changed, and the picture is always the one a full redraw gives.
#include <cstring>
#include <random>
#include <vector>

#include "core/ef9345/ef9345_fixture.h"
#include "support/test_machine.h"

namespace {

// Register values the random mix picks from: every renderer, cursors on and off, flash on and
// off, rows hidden, scrolled bulks and pages, video memory sets.
constexpr uint8_t kTgs[] = {0x00, 0x00, 0x20, 0xC0, 0x40, 0x80};
constexpr uint8_t kMat[] = {0x00, 0x43, 0x55, 0x66, 0x71, 0x08};
constexpr uint8_t kPat[] = {0x47, 0x4F, 0x07, 0xC7, 0xCF, 0x45, 0x43};
constexpr uint8_t kDor[] = {0x34, 0x21, 0x13, 0x00};
constexpr uint8_t kRor[] = {0x08, 0x09, 0x1F, 0x28, 0x48, 0x88};
constexpr uint8_t kWriteCommands[] = {0x00, 0x01, 0x02, 0x03, 0x30, 0x31, 0x34, 0x50, 0x51};
constexpr uint8_t kMoves[] = {0xD5, 0xE6, 0xF9, 0xFA};

uint64_t frame_hash()
{
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : screen.pixels)
        h = (h ^ p) * 1099511628211ull;
    return h;
}

void run_command(uint8_t code, uint8_t r1, uint8_t r2, uint8_t r3, uint8_t row, uint8_t col)
{
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x21, r1);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x22, r2);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x23, r3);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x26, row);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x27, col);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x28, code); // R0 with execute
}

void set_indirect(uint8_t command, uint8_t value)
{
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x21, value);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x28, command);
}

struct Session {
    std::vector<uint64_t> frames; // hash of the picture after each frame
    int rows_drawn = 0;           // rows the frames drew, over the whole run
    int unchanged_frames = 0;     // frames that drew no row
};

// The same pseudo-random session (seed fixed) with change tracking on or off.
Session run_session(bool tracking, uint32_t seed)
{
    ef9345 = Ef9345{};
    ef9345_init(ef9345, ef9345_charsets, render_tracking);
    ef9345.busy = 0;
    palette_build(screen, render_tracking);
    ef9345_set_change_tracking(render_tracking, tracking);
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto byte = [&rng] { return static_cast<uint8_t>(rng()); };

    // Varied cells: codes of every set (video memory sets and quadrichromes included), double
    // size, flash, conceal, negative; glyph sets at 0x2000-0x3FFF hold random lines.
    for (int a = 0; a < kVramSize; ++a)
        ef9345.vram[a] =
            a < 0x1800 ? static_cast<uint8_t>(pick(4) == 0 ? byte() : 0x20 + pick(64)) : byte();
    set_indirect(0x84, 0x34);
    set_indirect(0x83, 0x47);
    set_indirect(0x87, 0x08);

    Session run;
    int blink = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const int changes = pick(8) < 3 ? 0 : pick(4); // many frames change nothing
        for (int c = 0; c < changes; ++c) {
            switch (pick(9)) {
            case 0:
            case 1:
            case 2:
                run_command(kWriteCommands[pick(9)], byte(), byte(), byte(),
                            static_cast<uint8_t>(pick(64)), static_cast<uint8_t>(pick(256)));
                break;
            case 3:
                run_command(kMoves[pick(4)], 0, 0, 0, static_cast<uint8_t>(pick(32)),
                            static_cast<uint8_t>(pick(40)));
                break;
            case 4: // the cursor moves (main pointer only)
                ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x26,
                             static_cast<uint8_t>(pick(32)));
                ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x27,
                             static_cast<uint8_t>(pick(48)));
                break;
            case 5:
                set_indirect(0x81, kTgs[pick(6)]);
                break;
            case 6:
                set_indirect(0x82, kMat[pick(6)]);
                break;
            case 7:
                set_indirect(0x83, kPat[pick(7)]);
                set_indirect(0x84, kDor[pick(4)]);
                break;
            default:
                if (pick(2))
                    set_indirect(0x87, kRor[pick(6)]);
                else
                    ef9345.mono_view = !ef9345.mono_view;
                break;
            }
        }
        if (pick(6) == 0)
            blink = 1 - blink;
        for (int row = 0; row <= 30; ++row)
            ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen,
                              row, blink);
        ef9345_frame_done(render_tracking);
        const uint32_t drawn = ef9345_frame_changes(render_tracking);
        for (int r = 0; r < kEf9345Rows; ++r)
            run.rows_drawn += (drawn >> r) & 1;
        run.unchanged_frames += drawn == 0;
        run.frames.push_back(frame_hash());
    }
    ef9345_set_change_tracking(render_tracking, true);
    return run;
}

TEST(Ef9345ChangeTracking, EveryFrameIsTheFullRedrawsPicture)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Session full = run_session(false, seed);
        const Session tracked = run_session(true, seed);
        ASSERT_EQ(full.frames.size(), tracked.frames.size());
        for (size_t f = 0; f < full.frames.size(); ++f)
            ASSERT_EQ(tracked.frames[f], full.frames[f]) << "seed " << seed << ", frame " << f;
        // The tracking did skip rows, and the full redraw drew every row of every frame.
        EXPECT_EQ(full.rows_drawn, 400 * kEf9345Rows);
        EXPECT_LT(tracked.rows_drawn, full.rows_drawn * 3 / 4) << seed;
        EXPECT_GT(tracked.unchanged_frames, 40) << seed;
    }
}

class Ef9345Changes : public Ef9345Test {
protected:
    void SetUp() override
    {
        Ef9345Test::SetUp();
        set_registers(0x00, 0x00, 0x47, kTestDor, 0x08); // long codes, flash enabled
        put_glyph(kSet8, 0x01, kDiagonal);
        frame();
    }

    uint32_t frame(int blink = 0)
    {
        render_frame(blink);
        ef9345_frame_done(render_tracking);
        return ef9345_frame_changes(render_tracking);
    }
};

TEST_F(Ef9345Changes, OnlyTheRowsWhoseInputsChangedAreDrawn)
{
    EXPECT_EQ(frame(), 0u); // nothing changed since the first frame

    // A character written by a command at memory row 12: display row 5.
    run_command(0x00, 0x41, 0x00, 0x70, 12, 3);
    EXPECT_EQ(frame(), 1u << 5);
    EXPECT_EQ(frame(), 0u);

    // A flashing character: its row follows the blink phase, the others do not.
    run_command(0x00, 0x41, 0x00, 0x78, 9, 0);
    EXPECT_EQ(frame(), 1u << 2);
    EXPECT_EQ(frame(1), 1u << 2);
    EXPECT_EQ(frame(1), 0u);

    // A glyph of video memory set 8 used on row 20 (memory row 27), then redrawn in memory.
    run_command(0x00, 0x01, 0x80, 0x70, 27, 0);
    EXPECT_EQ(frame(1), 1u << 20);
    put_glyph(kSet8, 0x01, kFrame);
    EXPECT_EQ(frame(1), 1u << 20);
    EXPECT_EQ(cell(1, 21), glyph_cell(kFrame, 7, 0));

    // The cursor shown, then moved within its row and to another row.
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x26, 10);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x27, 4);
    set_indirect(0x82, 0x40);
    EXPECT_EQ(frame(1), 1u << 3); // the cursor's bits of MAT: only the row it shows in
    set_indirect(0x82, 0x41);
    EXPECT_EQ(frame(1), 0x1FFFFFFu); // the margin colour: every row
    set_indirect(0x82, 0x40);
    EXPECT_EQ(frame(1), 0x1FFFFFFu);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x27, 6);
    EXPECT_EQ(frame(1), 1u << 3);
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x26, 11);
    EXPECT_EQ(frame(1), (1u << 3) | (1u << 4));

    // Whatever the renderer cannot see: everything again.
    ef9345_invalidate(render_tracking);
    EXPECT_EQ(frame(1), 0x1FFFFFFu);
}

// With drawing off nothing is drawn, but the chip still fetches its rows; back on, the next
// whole frame draws every row and shows what a full redraw shows.
TEST_F(Ef9345Changes, DrawingOffDrawsNothingUntilItIsBackOn)
{
    const uint64_t before = frame_hash();
    ef9345_set_drawing(render_tracking, false);
    run_command(0x00, 0x41, 0x00, 0x70, 12, 3);
    ef9345.busy = 0;
    EXPECT_EQ(frame(), 0u);
    EXPECT_GT(ef9345.busy, 0);
    EXPECT_EQ(frame_hash(), before);

    // Back on in the middle of a frame: its rest waits for the next frame's first row.
    ef9345_set_drawing(render_tracking, true);
    for (int row = 12; row <= 30; ++row)
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          0);
    ef9345_frame_done(render_tracking);
    EXPECT_EQ(ef9345_frame_changes(render_tracking), 0u);
    EXPECT_EQ(frame(), 0x1FFFFFFu);
    const uint64_t shown = frame_hash();
    ef9345_set_change_tracking(render_tracking, false);
    frame();
    ef9345_set_change_tracking(render_tracking, true);
    EXPECT_EQ(frame_hash(), shown);
    EXPECT_NE(shown, before);
}

} // namespace
