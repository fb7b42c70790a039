// Z80 interrupt requests: HALT release, the non-maskable interrupt and the maskable one in
// modes 0, 1 and 2. Accepting a request counts one opcode fetch in R, sets WZ to the entry
// address and costs no cycles. A maskable request accepted right after LD A,I or LD A,R
// clears the P/V flag that instruction had just set (the NMOS chip's behaviour).
//
// Functions: z80_interrupt<C>.
//
//   z80_interrupt(z, 0xFF);         // maskable request, data byte 0xFF (RST 38h in mode 0)
//   z80_interrupt(z, Z80_NMI);      // the non-maskable one
//   // a HALT is released in either case
#pragma once

#include "z80/base_ops.h"
#include "z80/z80.h"

template <class C>
void z80_interrupt(C& z, uint16_t vector)
{
    using namespace z80_ops;
    if (z.iff & HALTED) {
        // Any request, accepted or not, ends the HALT: PC moves past the 0x76 byte.
        z.PC = uint16_t(z.PC + 1);
        z.iff &= uint8_t(~HALTED);
    }
    if (!(z.iff & IFF1) && vector != Z80_NMI)
        return; // masked: the request is dropped, not remembered
    z.R = uint8_t((z.R & 0x80) | ((z.R + 1) & 0x7F)); // the acknowledge cycle is a fetch
    push16(z, z.PC);
    z.Q = 0;
    if (z.auto_clear != 0 && z.pending_vector == vector)
        z.pending_vector = Z80_NO_VECTOR;
    if (vector == Z80_NMI) {
        z.iff &= uint8_t(~(IFF1 | EI_PENDING)); // IFF2 keeps the state RETN restores
        z.PC = 0x0066;
        z.WZ = z.PC;
        return;
    }
    if (z.ld_air_mark == z.cycles)
        z.F &= uint8_t(~FPV);
    z.ld_air_mark = NO_MARK;
    z.iff &= uint8_t(~(IFF1 | IFF2 | EI_PENDING));
    if (z.iff & IM2) {
        const uint16_t table = uint16_t(z.I << 8 | (vector & 0xFF));
        z.PC = read16(z, table);
    } else if (z.iff & IM1) {
        z.PC = 0x0038;
    } else {
        // Mode 0: the data byte is executed as RST n (0xC7 | n); only its n bits count, so a
        // byte that is not an RST still enters at one of the eight restart addresses.
        z.PC = uint16_t(vector & 0x38);
    }
    z.WZ = z.PC;
}
