// Z80 interrupt requests: HALT release, the non-maskable interrupt and the maskable one in
// modes 0, 1 and 2, with the cycles the chip takes to accept each. Accepting a request counts
// one opcode fetch in R and sets WZ to the entry address. A maskable request accepted right
// after LD A,I or LD A,R clears the P/V flag that instruction had just set (the NMOS chip's
// behaviour). A maskable request that comes while a stepped EI's delay is still running is
// held and accepted when the delay ends (z80_step).
//
// Functions: z80_interrupt<C>, and the acceptance costs kZ80NmiCycles, kZ80Im0Cycles,
// kZ80Im1Cycles, kZ80Im2Cycles (in z80/z80.h).
//
//   int32_t took = z80_interrupt(z, 0xFF);   // maskable, data byte 0xFF (RST 38h in mode 0)
//   took = z80_interrupt(z, Z80_NMI);        // the non-maskable one: 11 cycles
//   // took is 0 when the request was masked; a HALT is released in either case
#pragma once

#include "z80/base_ops.h"
#include "z80/z80.h"

template <class C>
int32_t z80_interrupt(C& z, uint16_t vector)
{
    using namespace z80_ops;
    if (z.iff & HALTED) {
        // Any request, accepted or not, ends the HALT: PC moves past the 0x76 byte. It costs
        // nothing more: the halted chip runs 4-cycle NOP opcode fetches, which the execution
        // loop has already counted, samples the request on the last clock of each and starts
        // the acknowledge cycle on the next (Zilog Z80 CPU User Manual, UM0080, "HALT Exit"
        // timing), so acceptance takes the same cycles as after any other instruction.
        z.PC = uint16_t(z.PC + 1);
        z.iff &= uint8_t(~HALTED);
    }
    if (vector != Z80_NMI && (z.iff & EI_PENDING)) {
        // Between two calls only a stepped EI leaves its delay running: the chip takes the
        // request at the end of the next instruction, which z80_step (or z80_execute) runs.
        z.delayed_request = true;
        z.delayed_vector = vector;
        return 0;
    }
    if (!(z.iff & IFF1) && vector != Z80_NMI)
        return 0; // masked: the request is dropped, not remembered
    z.R = uint8_t((z.R & 0x80) | ((z.R + 1) & 0x7F)); // the acknowledge cycle is a fetch
    push16(z, z.PC);
    z.Q = 0;
    if (z.auto_clear != 0 && z.pending_vector == vector)
        z.pending_vector = Z80_NO_VECTOR;
    z.delayed_request = false;
    if (vector == Z80_NMI) {
        z.iff &= uint8_t(~(IFF1 | EI_PENDING)); // IFF2 keeps the state RETN restores
        z.PC = 0x0066;
        z.WZ = z.PC;
        return kZ80NmiCycles;
    }
    if (z.ld_air_mark == z.cycles)
        z.F &= uint8_t(~FPV);
    z.ld_air_mark = NO_MARK;
    z.iff &= uint8_t(~(IFF1 | IFF2 | EI_PENDING));
    if (z.iff & IM2) {
        const uint16_t table = uint16_t(z.I << 8 | (vector & 0xFF));
        z.PC = read16(z, table);
        z.WZ = z.PC;
        return kZ80Im2Cycles;
    }
    z.WZ = z.PC = (z.iff & IM1) ? 0x0038 : uint16_t(vector & 0x38);
    // Mode 0: the data byte is executed as RST n (0xC7 | n); only its n bits count, so a
    // byte that is not an RST still enters at one of the eight restart addresses.
    return (z.iff & IM1) ? kZ80Im1Cycles : kZ80Im0Cycles;
}
