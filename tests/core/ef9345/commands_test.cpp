// The EF9345's port protocol, pointer arithmetic, commands with their busy times, block moves,
// mode selection and power-on state.
#include <cstring>
#include <vector>

#include "core/ef9345/ef9345_fixture.h"
#include "ef9345/chargen.h"
#include "support/test_machine.h"

namespace {

using Ef9345Commands = Ef9345Test;

void set_main(uint8_t row, uint8_t column)
{
    ef9345.reg[6] = row;
    ef9345.reg[7] = column;
}

void set_aux(uint8_t row, uint8_t column)
{
    ef9345.reg[4] = row;
    ef9345.reg[5] = column;
}

TEST_F(Ef9345Commands, PortWritesStoreRegistersAndExecuteOnBit3)
{
    ef9345.reg[1] = 0x5A;
    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x28,
                 0x82); // R0 with execute: the code just written runs
    EXPECT_EQ(ef9345.reg[0], 0x82);
    EXPECT_EQ(ef9345.mat, 0x5A);
    EXPECT_EQ(ef9345.busy, 8);

    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x21, 0x33); // R1 only
    EXPECT_EQ(ef9345.reg[1], 0x33);
    EXPECT_EQ(ef9345.mat, 0x5A);

    ef9345_write(ef9345, ef9345_charsets, render_tracking, 0x29,
                 0x44); // R1, then whatever R0 holds (MAT = R1)
    EXPECT_EQ(ef9345.mat, 0x44);

    Ef9345 before = ef9345;
    for (uint8_t address : {0x00, 0x11, 0x30, 0xA8, 0xFF})
        ef9345_write(ef9345, ef9345_charsets, render_tracking, address, 0x99);
    EXPECT_EQ(std::memcmp(before.reg, ef9345.reg, 8), 0);
    EXPECT_EQ(ef9345.mat, 0x44);
}

TEST_F(Ef9345Commands, PortReadsReturnStatusOrRegisterBeforeExecuting)
{
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x10),
              0x80); // chip not selected
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0xA0), 0x80);

    ef9345.busy = 3;
    ef9345.outside_row_25 = true;
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20), 0x84);
    EXPECT_EQ(ef9345.status, 0x84);
    ef9345.busy = 0;
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20), 0x04);

    // 0x29: R1 as it was, then R0 = 0x08 loads R1-R3 from video memory for the next read.
    ef9345.vram[0x0212] = 0xC3;
    ef9345.vram[0x0A12] = 0xC4;
    ef9345.vram[0x1212] = 0xC5;
    set_main(8, 0x12);
    ef9345.reg[0] = 0x08;
    ef9345.reg[1] = 0x77;
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x29), 0x77);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x21), 0xC3);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x22), 0xC4);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x23), 0xC5);
    EXPECT_EQ(ef9345.busy, 30);
}

TEST_F(Ef9345Commands, PointerAddresses)
{
    struct Case {
        uint8_t row, column;
        uint16_t address, rom_address;
    };
    // clang-format off
    const Case cases[] = {
        {0x05, 0x03, 0x0043, 0x0043},   // rows 2-7 alias row 0 or 1 by bit 0
        {0x04, 0x03, 0x0003, 0x0003},
        {0x07, 0x27, 0x0067, 0x0067},
        {0x08, 0x00, 0x0200, 0x0200},
        {0x28, 0xC0, 0x3A00, 0x1A00},   // bit 13 from the row, bits 11 and 12 from the column
        {0x08, 0x40, 0x1200, 0x1200},
        {0x1F, 0x80 | 45, 0x0FED, 0x0FED},   // columns 40-63 still address
        {0xFF, 0xFF, 0x3FFF, 0x1FFF},        // row bits 6-7 ignored
    };
    // clang-format on
    for (const Case& c : cases) {
        set_main(c.row, c.column);
        set_aux(c.row, c.column);
        EXPECT_EQ(ef9345_pointer_address(ef9345, kMainPointer), c.address)
            << int(c.row) << "," << int(c.column);
        EXPECT_EQ(ef9345_pointer_address(ef9345, kAuxPointer), c.address)
            << int(c.row) << "," << int(c.column);
        EXPECT_EQ(ef9345_rom_address(ef9345), c.rom_address);
    }
}

TEST_F(Ef9345Commands, ColumnAndRowAdvance)
{
    const std::pair<uint8_t, uint8_t> columns[] = {
        {0, 1}, {38, 39}, {39, 0}, {40, 1}, {45, 6}, {63, 24}, {0xC0 | 39, 0xC0}, {0x80 | 45, 0x86},
    };
    for (auto [from, to] : columns) {
        set_main(0, from);
        set_aux(0, from);
        ef9345_next_column(ef9345, kMainPointer);
        ef9345_next_column(ef9345, kAuxPointer);
        EXPECT_EQ(ef9345.reg[7], to) << int(from);
        EXPECT_EQ(ef9345.reg[5], to) << int(from);
    }
    EXPECT_FALSE(ef9345.column_overflow);

    const std::pair<uint8_t, uint8_t> rows[] = {
        {0, 1}, {7, 8}, {8, 9}, {30, 31}, {31, 8}, {0xFF, 0xE8}, {0x3E, 0x3F},
    };
    for (auto [from, to] : rows) {
        set_main(from, 0);
        ef9345_next_row(ef9345);
        EXPECT_EQ(ef9345.reg[6], to) << int(from);
    }
}

// Every command with its busy time, what it moves and where the pointers end. The main pointer
// starts at row 9, column 4 (0x0244), the auxiliary one at row 10, column 7 (0x0287).
TEST_F(Ef9345Commands, CommandTable)
{
    struct Case {
        uint8_t code;
        int32_t busy;
        std::vector<std::pair<int, uint8_t>> vram; // bytes expected afterwards
        uint8_t r1, r2, r3;                        // registers expected afterwards
        uint8_t main_column, aux_column;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 16, {{0x0244, 0x11}, {0x0A44, 0x22}, {0x1244, 0x33}}, 0x11, 0x22, 0x33, 4, 7},
        {0x01, 16, {{0x0244, 0x11}, {0x0A44, 0x22}, {0x1244, 0x33}}, 0x11, 0x22, 0x33, 5, 7},
        {0x02, 22, {{0x0244, 0x11}, {0x0A44, 0x22}, {0x1244, 0xA3}}, 0x11, 0x22, 0x33, 4, 7},
        {0x03, 22, {{0x0244, 0x11}, {0x0A44, 0x22}, {0x1244, 0xA3}}, 0x11, 0x22, 0x33, 5, 7},
        {0x08, 30, {}, 0xA1, 0xA2, 0xA3, 4, 7},
        {0x09, 30, {}, 0xA1, 0xA2, 0xA3, 5, 7},
        {0x0A, 30, {}, 0xA1, 0xA2, 0x33, 4, 7},
        {0x0B, 30, {}, 0xA1, 0xA2, 0x33, 5, 7},
        {0x30, 16, {{0x0244, 0x11}, {0x0A44, 0xA2}}, 0x11, 0x22, 0x33, 4, 7},
        {0x31, 16, {{0x0244, 0x11}}, 0x11, 0x22, 0x33, 5, 7},
        {0x34, 16, {{0x0287, 0x11}, {0x0244, 0xA1}}, 0x11, 0x22, 0x33, 4, 7},
        {0x35, 16, {{0x0287, 0x11}}, 0x11, 0x22, 0x33, 4, 8},
        {0x38, 18, {}, 0xA1, 0x22, 0x33, 4, 7},
        {0x39, 18, {}, 0xA1, 0x22, 0x33, 5, 7},
        {0x3C, 18, {}, 0xB1, 0x22, 0x33, 4, 7},
        {0x3D, 18, {}, 0xB1, 0x22, 0x33, 4, 8},
        {0x88, 14, {}, chargen[0x0244], 0x22, 0x33, 4, 7},
        {0xB0, 8, {}, 0x11, 0x22, 0x33, 4, 7},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        ef9345.vram[0x0244] = 0xA1;
        ef9345.vram[0x0A44] = 0xA2;
        ef9345.vram[0x1244] = 0xA3;
        ef9345.vram[0x0287] = 0xB1;
        ef9345.reg[1] = 0x11;
        ef9345.reg[2] = 0x22;
        ef9345.reg[3] = 0x33;
        set_main(9, 4);
        set_aux(10, 7);
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, c.code);
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(c.code));
        EXPECT_EQ(ef9345.busy, c.busy);
        for (auto [address, value] : c.vram)
            EXPECT_EQ(ef9345.vram[address], value) << std::hex << address;
        EXPECT_EQ(ef9345.reg[1], c.r1);
        EXPECT_EQ(ef9345.reg[2], c.r2);
        EXPECT_EQ(ef9345.reg[3], c.r3);
        EXPECT_EQ(ef9345.reg[7], c.main_column);
        EXPECT_EQ(ef9345.reg[5], c.aux_column);
        EXPECT_EQ(ef9345.reg[6], c.code == 0xB0 ? 10 : 9);
        EXPECT_EQ(ef9345.reg[4], 10);
        EXPECT_FALSE(ef9345.column_overflow);
    }
}

TEST_F(Ef9345Commands, IndirectRegistersAreSetAndReadBack)
{
    struct Case {
        uint8_t set, get;
        uint8_t Ef9345::*reg;
    };
    const Case cases[] = {
        {0x81, 0x89, &Ef9345::tgs}, {0x82, 0x8A, &Ef9345::mat}, {0x83, 0x8B, &Ef9345::pat},
        {0x84, 0x8C, &Ef9345::dor}, {0x87, 0x8F, &Ef9345::ror},
    };
    for (const Case& c : cases) {
        ef9345.reg[1] = 0x2B;
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, c.set);
        EXPECT_EQ(ef9345.*c.reg, 0x2B);
        EXPECT_EQ(ef9345.busy, 8);
        ef9345.reg[1] = 0;
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, c.get);
        EXPECT_EQ(ef9345.reg[1], 0x2B);
        EXPECT_EQ(ef9345.busy, 14);
    }
    // The mode follows at once: MAT 0x2B gives margin colour 3, DOR 0x2B sets 8 and 10.
    EXPECT_EQ(ef9345.margin_colour, 3);
    EXPECT_EQ(ef9345.sets[8], ef9345.vram + 0x1800);
    EXPECT_EQ(ef9345.sets[10], ef9345.vram + 0x2000);
    EXPECT_EQ(ef9345.origin, 0x2000);
}

TEST_F(Ef9345Commands, CodesOutsideTheTableOnlyResetTheFlags)
{
    for (int code : {0x04, 0x05, 0x06, 0x07, 0x0C, 0x32, 0x52, 0x80, 0x85, 0x86,
                     0x8D, 0x8E, 0x91, 0x95, 0x99, 0xB1, 0xD0, 0xD7, 0xDB, 0xFF}) {
        set_main(9, 39);
        set_aux(10, 39);
        ef9345.vram[0x0267] = 0x5C;
        ef9345.column_overflow = true;
        ef9345.busy = -3;
        const Ef9345 before = ef9345;
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, static_cast<uint8_t>(code));
        EXPECT_EQ(ef9345.busy, -3) << code;
        EXPECT_EQ(std::memcmp(before.vram, ef9345.vram, kVramSize), 0) << code;
        EXPECT_EQ(std::memcmp(before.reg, ef9345.reg, 8), 0) << code;
        EXPECT_FALSE(ef9345.column_overflow);
        // Bits 5 and 4 still report column 39 for the codes that test it.
        EXPECT_EQ(ef9345.main_at_col39, !(code & 0x80)) << code;
        EXPECT_EQ(ef9345.aux_at_col39, (code & 0xF0) == 0x30) << code;
    }
}

TEST_F(Ef9345Commands, AdvancesFromColumn39SetTheOverflowBits)
{
    // 0x31 at column 39 of row 31: written there, column 0, row 8, status bits 5 and 6.
    set_main(31, 39);
    ef9345.reg[1] = 0x66;
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x31);
    EXPECT_EQ(ef9345.vram[0x07E7], 0x66);
    EXPECT_EQ(ef9345.reg[7], 0);
    EXPECT_EQ(ef9345.reg[6], 8);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20) & 0x70, 0x60);

    // 0x35 with the auxiliary column at 39: bits 4 and 6, auxiliary row unchanged.
    set_main(9, 3);
    set_aux(12, 39);
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x35);
    EXPECT_EQ(ef9345.reg[5], 0);
    EXPECT_EQ(ef9345.reg[4], 12);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20) & 0x70, 0x50);

    // Without an advance the bit stays alone; the next command clears everything.
    set_main(9, 39);
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x00);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20) & 0x70, 0x20);
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x82);
    EXPECT_EQ(ef9345_read(ef9345, ef9345_charsets, render_tracking, 0x20) & 0x70, 0x00);
}

TEST_F(Ef9345Commands, EightyColumnAccessesAlternateHalves)
{
    set_main(0, 0x05);
    ef9345.vram[0x1005] = 0x5A; // the pair's shared attribute byte
    ef9345.vram[0x1006] = 0x5A;
    const uint8_t codes[] = {0x41, 0x42, 0x43};
    for (uint8_t k : codes) {
        ef9345.reg[1] = k;
        ef9345.reg[3] = 0xC3;
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x51);
        EXPECT_EQ(ef9345.busy, 50);
    }
    EXPECT_EQ(ef9345.vram[0x0005], 0x41);
    EXPECT_EQ(ef9345.vram[0x0805], 0x42);
    EXPECT_EQ(ef9345.vram[0x0006], 0x43);
    EXPECT_EQ(ef9345.vram[0x1005], 0xC3); // high nibble from the first, low from the second
    EXPECT_EQ(ef9345.vram[0x1006], 0xCA); // only the first character of this pair written
    EXPECT_EQ(ef9345.reg[7], 0x86);

    // Reading back: each half returns its code and the whole shared attribute byte.
    set_main(0, 0x05);
    const std::pair<uint8_t, uint8_t> expected[] = {{0x41, 0xC3}, {0x42, 0xC3}, {0x43, 0xCA}};
    for (auto [k, attr] : expected) {
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x59);
        EXPECT_EQ(ef9345.reg[1], k);
        EXPECT_EQ(ef9345.reg[3], attr);
        EXPECT_EQ(ef9345.busy, 46);
    }
    EXPECT_EQ(ef9345.reg[7], 0x86);
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x58); // no step
    EXPECT_EQ(ef9345.reg[7], 0x86);
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0x50);
    EXPECT_EQ(ef9345.reg[7], 0x86);
}

// Rows 8-31 of plane 0 numbered, for the block moves: byte at (row, column) = row * 40 + column
// (mod 256), plus planes 1 and 2 marked.
void number_rows()
{
    for (int y = 8; y < 32; ++y) {
        for (int x = 0; x < 40; ++x) {
            ef9345.vram[64 * y + x] = static_cast<uint8_t>(y * 40 + x);
            ef9345.vram[0x800 + 64 * y + x] = static_cast<uint8_t>(0x80 | x);
            ef9345.vram[0x1000 + 64 * y + x] = static_cast<uint8_t>(0x40 | x);
        }
    }
}

TEST_F(Ef9345Commands, BlockMoveWithoutLineEndRunsFor1280Characters)
{
    number_rows();
    set_main(8, 0); // source
    set_aux(0, 0);  // destination: row 0, rewritten every 40 characters
    ef9345_execute(ef9345, ef9345_charsets, render_tracking, 0xD6);
    EXPECT_EQ(ef9345.busy, 8 + 1280 * 16);
    // 32 rows: 8 to 31, then 8 to 15 again; the main row moved on once more after the last.
    EXPECT_EQ(ef9345.reg[6], 16);
    EXPECT_EQ(ef9345.reg[7], 0);
    EXPECT_EQ(ef9345.reg[4], 0);
    EXPECT_EQ(ef9345.reg[5], 0);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(ef9345.vram[x], static_cast<uint8_t>(15 * 40 + x)) << x;
    EXPECT_EQ(ef9345.vram[0x800], 0); // plane 1 not copied
}

TEST_F(Ef9345Commands, BlockMovesStopAtLineEnds)
{
    struct Case {
        uint8_t code;
        uint8_t main_column, aux_column;
        int copied; // characters copied
        int planes;
    };
    // clang-format off
    const Case cases[] = {
        {0xD5, 0, 0, 40, 1},
        {0xD5, 0, 30, 10, 1},    // the auxiliary column reaches 0 first
        {0xD5, 30, 0, 10, 1},    // the main column reaches 0 first
        {0xE5, 0, 0, 40, 2},
        {0xF5, 0, 0, 40, 3},
        {0xD9, 0, 0, 40, 1},
        {0xF9, 35, 0, 5, 3},
        {0xE9, 0, 38, 2, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(c.code));
        number_rows();
        const bool from_main = (c.code & 0x0F) == 5;
        // The source is row 9, the destination row 12 (cleared in all three planes).
        for (int x = 0; x < 40; ++x)
            ef9345.vram[64 * 12 + x] = ef9345.vram[0x800 + 64 * 12 + x] =
                ef9345.vram[0x1000 + 64 * 12 + x] = 0;
        if (from_main) {
            set_main(9, c.main_column);
            set_aux(12, c.aux_column);
        } else {
            set_main(12, c.main_column);
            set_aux(9, c.aux_column);
        }
        const int source_column = from_main ? c.main_column : c.aux_column;
        const int destination_column = from_main ? c.aux_column : c.main_column;
        ef9345_execute(ef9345, ef9345_charsets, render_tracking, c.code);
        EXPECT_EQ(ef9345.busy, 8 + c.copied * 16 * c.planes);
        for (int n = 0; n < c.copied; ++n) {
            const int s = 64 * 9 + (source_column + n) % 40;
            const int d = 64 * 12 + (destination_column + n) % 40;
            EXPECT_EQ(ef9345.vram[d], ef9345.vram[s]) << n;
            EXPECT_EQ(ef9345.vram[d + 0x800], c.planes >= 2 ? ef9345.vram[s + 0x800] : 0) << n;
            EXPECT_EQ(ef9345.vram[d + 0x1000], c.planes >= 3 ? ef9345.vram[s + 0x1000] : 0) << n;
        }
        // One further character is not copied, and no row moved.
        if (c.copied < 40) {
            EXPECT_EQ(ef9345.vram[64 * 12 + destination_column + c.copied], 0);
        }
        EXPECT_EQ(ef9345.reg[6], from_main ? 9 : 12);
        EXPECT_FALSE(ef9345.column_overflow);
    }
}

TEST_F(Ef9345Commands, ModeSelection)
{
    struct Case {
        uint8_t tgs, pat;
        Ef9345Mode mode;
        int pixel_repeat;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 0x00, Ef9345Mode::long40, 3},
        {0x00, 0x80, Ef9345Mode::short40, 3},
        {0xC0, 0x00, Ef9345Mode::col80, 2},
        {0x3F, 0x7F, Ef9345Mode::long40, 3},   // the other TGS and PAT bits do not count
        {0x40, 0x00, Ef9345Mode::long40, 3},   // m = 1: unchanged
        {0x80, 0x80, Ef9345Mode::long40, 3},   // m = 6: unchanged
    };
    // clang-format on
    for (const Case& c : cases) {
        set_registers(0, 0, 0, 0, 0); // long40
        set_registers(c.tgs, 0, c.pat, 0, 0);
        EXPECT_EQ(ef9345.mode, c.mode) << int(c.tgs) << " " << int(c.pat);
        EXPECT_EQ(ef9345.pixel_repeat, c.pixel_repeat);
    }
    set_registers(0xC0, 0, 0, 0, 0);
    set_registers(0x40, 0, 0x80, 0, 0); // m = 5 keeps 80 columns
    EXPECT_EQ(ef9345.mode, Ef9345Mode::col80);

    // Sets and origin.
    set_registers(0, 0x0E, 0, 0x23, 0);
    EXPECT_EQ(ef9345.margin_colour, 6);
    EXPECT_EQ(ef9345.sets[8], ef9345.vram + 0x1800);
    EXPECT_EQ(ef9345.sets[9], ef9345.vram + 0x1800);
    EXPECT_EQ(ef9345.sets[10], ef9345.vram + 0x2000);
    EXPECT_EQ(ef9345.sets[11], ef9345.vram + 0x2800);
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(ef9345.sets[i], ef9345.vram);
    const std::pair<uint8_t, int> origins[] = {
        {0x08, 0x0000}, {0x20, 0x2000}, {0x40, 0x1000}, {0x80, 0x4000}, {0xFF, 0x7000},
    };
    for (auto [ror, origin] : origins) {
        set_registers(0, 0, 0, 0, ror);
        EXPECT_EQ(ef9345.origin, origin) << int(ror);
    }
}

TEST_F(Ef9345Commands, InitRestoresThePowerOnState)
{
    std::memset(ef9345.vram, 0x5A, kVramSize);
    std::memset(ef9345.reg, 0x33, 8);
    set_registers(0xC0, 0x07, 0xFF, 0x37, 0xFF);
    ef9345.column_overflow = ef9345.main_at_col39 = ef9345.aux_at_col39 = true;
    ef9345.outside_row_25 = true;
    ef9345.mono_view = true;
    ef9345.status = 0xC4;
    ef9345_init(ef9345, ef9345_charsets, render_tracking);
    for (int i = 0; i < kVramSize; ++i)
        ASSERT_EQ(ef9345.vram[i], 0) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ef9345.reg[i], 0);
    EXPECT_EQ(ef9345.tgs | ef9345.mat | ef9345.pat | ef9345.dor | ef9345.ror, 0);
    EXPECT_FALSE(ef9345.column_overflow || ef9345.main_at_col39 || ef9345.aux_at_col39);
    EXPECT_FALSE(ef9345.outside_row_25);
    EXPECT_FALSE(ef9345.mono_view);
    EXPECT_EQ(ef9345.status, 0xC4); // kept
    EXPECT_EQ(ef9345.mode, Ef9345Mode::long40);
    EXPECT_EQ(ef9345.pixel_repeat, 3);
    EXPECT_EQ(ef9345.margin_colour, 0);
    EXPECT_EQ(ef9345.origin, 0);
    EXPECT_EQ(ef9345.sets[0], chargen);
    EXPECT_EQ(ef9345.sets[8], ef9345.vram);
    EXPECT_EQ(ef9345.sets[11], ef9345.vram + 0x800);
}

} // namespace
