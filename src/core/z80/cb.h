// Z80 CB page: rotates and shifts (SLL included), BIT, RES and SET on the eight register
// operands. Every one of the 256 codes is an instruction. BIT n,(HL) takes flag bits 5 and 3
// from the high byte of WZ.
//
// Functions: z80_step_cb<C> (the page, entered after the CB prefix).
//
//   case 0xCB: run_page(x, z80_step_cb<C>);   // from the unprefixed page
//   z80_step_cb(z);                           // PC on the byte after CB
//   // z.cycles has the instruction's cost taken off
#pragma once

#include "z80/dispatch.h"
#include "z80/ops.h"

namespace z80_ops {

template <unsigned Op, class C>
inline void cb_op(C& z)
{
    constexpr int X = Op >> 6, Y = (Op >> 3) & 7, R = Op & 7;
    const uint8_t v = get_r<R>(z);
    if constexpr (X == 0) {
        set_r<R>(z, rotate_shift<Y>(z, v));
        z80_flags_written(z);
    } else if constexpr (X == 1) {
        bit_test(z, Y, v, R == 6 ? uint8_t(z.WZ >> 8) : v);
        z80_flags_written(z);
    } else if constexpr (X == 2) {
        set_r<R>(z, uint8_t(v & ~(1 << Y)));
    } else {
        set_r<R>(z, uint8_t(v | 1 << Y));
    }
}

template <class C>
void z80_step_cb(C& z)
{
    const uint8_t op = z80_read(z, z.PC);
    z.PC = uint16_t(z.PC + 1);
    count_fetch(z);
    z.cycles -= timing_cb[op];
    switch (op) {
#define Z80_CB_CASE(n)                                                                             \
    case n:                                                                                        \
        cb_op<n>(z);                                                                               \
        break;
        Z80_CASES_256(Z80_CB_CASE)
#undef Z80_CB_CASE
    }
}

} // namespace z80_ops
