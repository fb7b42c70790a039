// The command set: plane reads and writes in 40 and 80 columns, indirect register access,
// character generator reads, the row advance and the block moves. A command runs to the end
// at once; its duration only shows as the busy countdown it leaves.
#include <cstdint>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"

namespace {

// Offsets of planes 1 and 2 above plane 0.
constexpr int kPlane1 = 0x800;
constexpr int kPlane2 = 0x1000;

// Busy time of each command, in Z80 cycles.
constexpr int32_t kBusyWrite3 = 16;      // 0x00/0x01
constexpr int32_t kBusyWrite2 = 22;      // 0x02/0x03
constexpr int32_t kBusyRead = 30;        // 0x08-0x0B
constexpr int32_t kBusyByteWrite = 16;   // 0x30/0x31, 0x34/0x35
constexpr int32_t kBusyByteRead = 18;    // 0x38/0x39, 0x3C/0x3D
constexpr int32_t kBusyWrite80 = 50;     // 0x50/0x51
constexpr int32_t kBusyRead80 = 46;      // 0x58/0x59
constexpr int32_t kBusyIndirectSet = 8;  // 0x81-0x87
constexpr int32_t kBusyIndirectGet = 14; // 0x88-0x8F
constexpr int32_t kBusyNextRow = 8;      // 0xB0
constexpr int32_t kBusyMoveStart = 8;    // block moves, before the first character
constexpr int32_t kBusyMovePlane = 16;   // block moves, per character and plane
constexpr int kMoveLimit = 1280;         // characters a block move copies at most

// A plane access at A + 0x800 or A + 0x1000 can pass the end of video memory when A has its
// high bits set (A >= 0x3800 or A >= 0x3000); it wraps to the start (address modulo 16 KB).
uint8_t& at(Ef9345& ef9345, int address)
{
    return ef9345.vram[address & kVramMask];
}

void advance_then_row(Ef9345& ef9345)
{
    ef9345_next_column(ef9345, kMainPointer);
    if ((ef9345.reg[7] & 0x3F) == 0)
        ef9345_next_row(ef9345);
}

// The 80-column accesses alternate between the two characters of a pair (R7 bit 7) and move
// to the next column after the second.
void half_step(Ef9345& ef9345)
{
    uint8_t& column = ef9345.reg[7];
    if (!(column & 0x80)) {
        column |= 0x80;
    } else {
        column &= 0x7F;
        ef9345_next_column(ef9345, kMainPointer);
    }
}

// Two characters share the attribute byte 0x1000 above the first of the pair: its high nibble
// belongs to the first (A bit 11 clear), the low nibble to the second (A bit 11 set, where
// A + 0x800 lands on the same byte).
void write_80col(Ef9345& e, int a)
{
    at(e, a) = e.reg[1];
    if (a & 0x800) {
        uint8_t& attr = at(e, a + kPlane1);
        attr = static_cast<uint8_t>((attr & 0xF0) | (e.reg[3] & 0x0F));
    } else {
        uint8_t& attr = at(e, a + kPlane2);
        attr = static_cast<uint8_t>((attr & 0x0F) | (e.reg[3] & 0xF0));
    }
}

void read_80col(Ef9345& e, int a)
{
    e.reg[1] = at(e, a);
    e.reg[3] = (a & 0x800) ? at(e, a + kPlane1) : at(e, a + kPlane2);
}

// Block move: the high nibble gives the planes (0xD: 1, 0xE: 2, 0xF: 3), the low nibble the
// direction and whether the move ends at the end of a line.
void block_move(Ef9345& ef9345, uint8_t code)
{
    Ef9345& e = ef9345;
    const int planes = (code >> 4) - 0xC;
    const int low = code & 0x0F;
    const bool from_main = low == 0x5 || low == 0x6;
    const bool ends_at_line_end = low == 0x5 || low == 0x9;
    const int source = from_main ? kMainPointer : kAuxPointer;
    const int destination = from_main ? kAuxPointer : kMainPointer;

    e.busy = kBusyMoveStart;
    for (int n = 0; n < kMoveLimit; ++n) {
        const int s = ef9345_pointer_address(ef9345, source);
        const int d = ef9345_pointer_address(ef9345, destination);
        at(e, d) = at(e, s);
        if (planes >= 2)
            at(e, d + kPlane1) = at(e, s + kPlane1);
        if (planes >= 3)
            at(e, d + kPlane2) = at(e, s + kPlane2);
        e.busy += kBusyMovePlane * planes;
        ef9345_next_column(ef9345, source);
        ef9345_next_column(ef9345, destination);
        if ((e.reg[5] & 0x3F) == 0 && ends_at_line_end)
            return;
        if ((e.reg[7] & 0x3F) == 0) {
            if (ends_at_line_end)
                return;
            ef9345_next_row(ef9345);
        }
    }
}

void set_indirect(Ef9345& ef9345, RenderTracking& render_tracking, uint8_t& reg)
{
    reg = ef9345.reg[1];
    ef9345_select_mode(ef9345, render_tracking);
    ef9345.busy = kBusyIndirectSet;
}

void get_indirect(Ef9345& ef9345, uint8_t value)
{
    ef9345.reg[1] = value;
    ef9345.busy = kBusyIndirectGet;
}

} // namespace

void ef9345_execute(Ef9345& ef9345, const Ef9345Charsets& charsets, RenderTracking& render_tracking,
                    uint8_t code)
{
    Ef9345& e = ef9345;
    e.column_overflow = e.main_at_col39 = e.aux_at_col39 = false;
    if ((code & 0xF0) == 0x30 && (e.reg[5] & 0x3F) == 39)
        e.aux_at_col39 = true;
    if (!(code & 0x80) && (e.reg[7] & 0x3F) == 39)
        e.main_at_col39 = true;

    const int a = ef9345_pointer_address(ef9345, kMainPointer);
    const int a_aux = ef9345_pointer_address(ef9345, kAuxPointer);
    switch (code) {
    case 0x00:
    case 0x01:
        at(e, a) = e.reg[1];
        at(e, a + kPlane1) = e.reg[2];
        at(e, a + kPlane2) = e.reg[3];
        if (code & 1)
            ef9345_next_column(e, kMainPointer);
        e.busy = kBusyWrite3;
        break;
    case 0x02:
    case 0x03:
        at(e, a) = e.reg[1];
        at(e, a + kPlane1) = e.reg[2];
        if (code & 1)
            ef9345_next_column(e, kMainPointer);
        e.busy = kBusyWrite2;
        break;
    case 0x08:
    case 0x09:
        e.reg[1] = at(e, a);
        e.reg[2] = at(e, a + kPlane1);
        e.reg[3] = at(e, a + kPlane2);
        if (code & 1)
            ef9345_next_column(e, kMainPointer);
        e.busy = kBusyRead;
        break;
    case 0x0A:
    case 0x0B:
        e.reg[1] = at(e, a);
        e.reg[2] = at(e, a + kPlane1);
        if (code & 1)
            ef9345_next_column(e, kMainPointer);
        e.busy = kBusyRead;
        break;
    case 0x30:
    case 0x31:
        at(e, a) = e.reg[1];
        if (code & 1)
            advance_then_row(e);
        e.busy = kBusyByteWrite;
        break;
    case 0x34:
    case 0x35:
        at(e, a_aux) = e.reg[1];
        if (code & 1)
            ef9345_next_column(e, kAuxPointer);
        e.busy = kBusyByteWrite;
        break;
    case 0x38:
    case 0x39:
        e.reg[1] = at(e, a);
        if (code & 1)
            advance_then_row(e);
        e.busy = kBusyByteRead;
        break;
    case 0x3C:
    case 0x3D:
        e.reg[1] = at(e, a_aux);
        if (code & 1)
            ef9345_next_column(e, kAuxPointer);
        e.busy = kBusyByteRead;
        break;
    case 0x50:
    case 0x51:
        write_80col(e, a);
        if (code & 1)
            half_step(e);
        e.busy = kBusyWrite80;
        break;
    case 0x58:
    case 0x59:
        read_80col(e, a);
        if (code & 1)
            half_step(e);
        e.busy = kBusyRead80;
        break;
    case 0x81:
        set_indirect(e, render_tracking, e.tgs);
        break;
    case 0x82:
        set_indirect(e, render_tracking, e.mat);
        break;
    case 0x83:
        set_indirect(e, render_tracking, e.pat);
        break;
    case 0x84:
        set_indirect(e, render_tracking, e.dor);
        break;
    case 0x87:
        set_indirect(e, render_tracking, e.ror);
        break;
    case 0x88:
        get_indirect(e, charsets.image[ef9345_rom_address(e)]);
        break;
    case 0x89:
        get_indirect(e, e.tgs);
        break;
    case 0x8A:
        get_indirect(e, e.mat);
        break;
    case 0x8B:
        get_indirect(e, e.pat);
        break;
    case 0x8C:
        get_indirect(e, e.dor);
        break;
    case 0x8F:
        get_indirect(e, e.ror);
        break;
    case 0xB0:
        ef9345_next_row(e);
        e.busy = kBusyNextRow;
        break;
    case 0xD5:
    case 0xD6:
    case 0xD9:
    case 0xDA:
    case 0xE5:
    case 0xE6:
    case 0xE9:
    case 0xEA:
    case 0xF5:
    case 0xF6:
    case 0xF9:
    case 0xFA:
        block_move(e, code);
        break;
    default:
        // Not a command of this chip: only the status flags were reset.
        break;
    }
}
