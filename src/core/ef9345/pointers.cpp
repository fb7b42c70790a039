// Address arithmetic of the two video memory pointers: the address a pointer designates and
// the column and row advances that follow an access.
#include "ef9345/ef9345.h"

namespace {

// Row and column registers of a pointer.
constexpr int kMainRowReg = 6;
constexpr int kMainColumnReg = 7;
constexpr int kAuxRowReg = 4;
constexpr int kAuxColumnReg = 5;

// Address bits 0-12 from a row and a column register. Rows 0-7 all alias row 0 or row 1: only
// bit 0 of such a row counts.
uint16_t low_address(uint8_t row_reg, uint8_t column_reg)
{
    const int x = column_reg & 0x3F;
    int y = row_reg & 0x1F;
    if (y <= 7)
        y = row_reg & 1;
    return static_cast<uint16_t>(x | (y << 6) | ((column_reg & 0x80) ? 0x800 : 0) |
                                 ((column_reg & 0x40) ? 0x1000 : 0));
}

} // namespace

uint16_t ef9345_pointer_address(const Ef9345& ef9345, int pointer)
{
    const bool aux = pointer == kAuxPointer;
    const uint8_t row = ef9345.reg[aux ? kAuxRowReg : kMainRowReg];
    const uint8_t column = ef9345.reg[aux ? kAuxColumnReg : kMainColumnReg];
    return static_cast<uint16_t>(low_address(row, column) | ((row & 0x20) ? 0x2000 : 0));
}

uint16_t ef9345_rom_address(const Ef9345& ef9345)
{
    return low_address(ef9345.reg[kMainRowReg], ef9345.reg[kMainColumnReg]);
}

void ef9345_next_column(Ef9345& ef9345, int pointer)
{
    const bool aux = pointer == kAuxPointer;
    uint8_t& column = ef9345.reg[aux ? kAuxColumnReg : kMainColumnReg];
    const int x = column & 0x3F;
    const int next = x + 1 <= 39 ? x + 1 : x - 39;
    column = static_cast<uint8_t>((column & 0xC0) | next);
    if (aux ? ef9345.aux_at_col39 : ef9345.main_at_col39)
        ef9345.column_overflow = true;
}

void ef9345_next_row(Ef9345& ef9345)
{
    uint8_t& row = ef9345.reg[kMainRowReg];
    const int y = row & 0x1F;
    const int next = y == 31 ? 8 : y + 1;
    row = static_cast<uint8_t>((row & 0xE0) | next);
}
