// Z80 ED page: port input and output through (C) (IN F,(C) and OUT (C),0 included), 16-bit
// ADC/SBC and loads, NEG, RETN/RETI, IM, the I and R transfers, RRD/RLD, and the block
// instructions (single and repeating) with their undocumented flags, the trap ED FE, and
// the duplicates and empty codes as the chip runs them: NEG, RETN and IM repeat in their
// rows, every other code (ED ED included) is an 8-cycle no-op.
//
// Functions: z80_step_ed<C> (the page, entered after the ED prefix).
//
//   case 0xED: run_page(x, z80_step_ed<C>);   // from the unprefixed page
//   z80_step_ed(z);                           // PC on the byte after ED
//   // ED FE calls C::trap with PC after the two bytes
#pragma once

#include "z80/dispatch.h"
#include "z80/ops.h"

namespace z80_ops {

enum class Block { load, compare, input, output };

// Flags of INI, IND, OUTI and OUTD: v = the byte moved, k = v plus C + 1 or C - 1 (input) or
// plus L after the step (output); B already decremented.
template <class C>
inline void block_io_flags(C& z, uint8_t v, unsigned k)
{
    z.F = uint8_t(flags_sz53[z.B] | ((v & 0x80) ? FN : 0) | (k > 0xFF ? FH | FC : 0) |
                  (flags_szp[(k & 7) ^ z.B] & FPV));
}

// One step of LDI/LDD, CPI/CPD, INI/IND or OUTI/OUTD (Dir +1 or -1), with its flags; v
// receives the byte moved or compared. Returns true when the repeating form of the
// instruction stops after this step.
template <Block Kind, int Dir, class C>
inline bool block_step(C& z, uint8_t& v)
{
    if constexpr (Kind == Block::load) {
        v = z80_read(z, z.HL);
        z80_write(z, z.DE, v);
        z.HL = uint16_t(z.HL + Dir);
        z.DE = uint16_t(z.DE + Dir);
        z.BC = uint16_t(z.BC - 1);
        const unsigned n = z.A + v; // bit 1 shows as flag 5, bit 3 as flag 3
        z.F = uint8_t((z.F & (FS | FZ | FC)) | (z.BC != 0 ? FPV : 0) | (n & F3) | ((n << 4) & F5));
        return z.BC == 0;
    } else if constexpr (Kind == Block::compare) {
        v = z80_read(z, z.HL);
        z.HL = uint16_t(z.HL + Dir);
        z.BC = uint16_t(z.BC - 1);
        z.WZ = uint16_t(z.WZ + Dir);
        const int r = z.A - v;
        const int half = (z.A ^ v ^ r) & FH;
        const unsigned n = unsigned(r - (half ? 1 : 0)); // bits 1 and 3 as for LDI
        z.F = uint8_t((z.F & FC) | FN | flags_sz[r & 0xFF] | half | (z.BC != 0 ? FPV : 0) |
                      (n & F3) | ((n << 4) & F5));
        return z.BC == 0 || (r & 0xFF) == 0;
    } else if constexpr (Kind == Block::input) {
        v = z80_in(z, z.BC);
        z.WZ = uint16_t(z.BC + Dir);
        z80_write(z, z.HL, v);
        z.HL = uint16_t(z.HL + Dir);
        z.B = uint8_t(z.B - 1);
        block_io_flags(z, v, v + unsigned(uint8_t(z.C + Dir)));
        return z.B == 0;
    } else {
        z.B = uint8_t(z.B - 1);
        v = z80_read(z, z.HL);
        z.HL = uint16_t(z.HL + Dir);
        z80_out(z, z.BC, v);
        z.WZ = uint16_t(z.BC + Dir);
        block_io_flags(z, v, v + unsigned(z.L));
        return z.B == 0;
    }
}

// Flags of a repeating block instruction stopped before its last step (PC on its ED byte):
// bits 5 and 3 come from the high byte of PC, and the I/O forms adjust P/V and H by what the
// chip's next step would have computed. WZ is PC + 1.
template <Block Kind, class C>
inline void block_interrupted(C& z, uint8_t v)
{
    z.F = uint8_t((z.F & ~F53) | ((z.PC >> 8) & F53));
    z.WZ = uint16_t(z.PC + 1);
    if constexpr (Kind == Block::input || Kind == Block::output) {
        uint8_t f = z.F;
        if (f & FC) {
            f &= uint8_t(~FH);
            if (v & 0x80) {
                f ^= uint8_t((flags_szp[(z.B - 1) & 7] ^ FPV) & FPV);
                if ((z.B & 0x0F) == 0x00)
                    f |= FH;
            } else {
                f ^= uint8_t((flags_szp[(z.B + 1) & 7] ^ FPV) & FPV);
                if ((z.B & 0x0F) == 0x0F)
                    f |= FH;
            }
        } else {
            f ^= uint8_t((flags_szp[z.B & 7] ^ FPV) & FPV);
        }
        z.F = f;
    }
}

// LDIR, LDDR, CPIR, CPDR, INIR, INDR, OTIR, OTDR (Op: the byte after ED): 21 cycles per
// step, 16 for the last one. Each step is the chip's fetch of the instruction again (two
// opcode fetches in R, and the two reads). When the budget runs out first, or when a step
// has overwritten the instruction, PC goes back to the ED byte and what is there runs next
// (in the next call if the budget is spent).
template <Block Kind, int Dir, unsigned Op, class C>
inline void block_repeat(C& z)
{
    for (;;) {
        uint8_t v;
        if (block_step<Kind, Dir>(z, v))
            return; // the last step: 16 cycles, charged by timing_ed
        z.cycles -= 5;
        if (z.cycles <= 0 || z80_read(z, uint16_t(z.PC - 2)) != 0xED ||
            z80_read(z, uint16_t(z.PC - 1)) != Op) {
            z.PC = uint16_t(z.PC - 2);
            block_interrupted<Kind>(z, v);
            return;
        }
        z.cycles -= 4 + timing_ed[0xB0];
        z.WZ = uint16_t(z.PC - 1); // a repeat sets WZ to the instruction's address + 1
        count_fetch(z);
        count_fetch(z);
    }
}

template <unsigned Op, class C>
inline void ed_op(C& z)
{
    constexpr int X = Op >> 6, Y = (Op >> 3) & 7, R = Op & 7, P = Y >> 1, Q = Y & 1;
    bool sets_flags = false;

    if constexpr (X == 1 && R == 0) { // IN r,(C); IN F,(C) (ED 70) sets the flags only
        const uint8_t v = z80_in(z, z.BC);
        z.WZ = uint16_t(z.BC + 1);
        z.F = uint8_t((z.F & FC) | flags_sz53p[v]);
        if constexpr (Y != 6)
            set_r<Y>(z, v);
        sets_flags = true;
    } else if constexpr (X == 1 && R == 1) { // OUT (C),r; OUT (C),0 (ED 71)
        z80_out(z, z.BC, Y == 6 ? 0 : get_r<Y>(z));
        z.WZ = uint16_t(z.BC + 1);
    } else if constexpr (X == 1 && R == 2) {
        if constexpr (Q == 0)
            z.HL = sbc16(z, z.HL, pair_sp<P>(z));
        else
            z.HL = adc16(z, z.HL, pair_sp<P>(z));
        sets_flags = true;
    } else if constexpr (X == 1 && R == 3) {
        const uint16_t address = read16(z, z.PC);
        z.PC = uint16_t(z.PC + 2);
        if constexpr (Q == 0)
            write16(z, address, pair_sp<P>(z));
        else
            pair_sp<P>(z) = read16(z, address);
        z.WZ = uint16_t(address + 1);
    } else if constexpr (X == 1 && R == 4) { // NEG and its duplicates
        const uint8_t a = z.A;
        z.A = 0;
        z.A = subtract(z, a, 0);
        sets_flags = true;
    } else if constexpr (X == 1 && R == 5) { // RETN, RETI (ED 4D) and the RETN duplicates
        z.iff = uint8_t((z.iff & ~IFF1) | ((z.iff & IFF2) ? IFF1 : 0));
        z.PC = pop16(z);
        z.WZ = z.PC;
    } else if constexpr (X == 1 && R == 6) { // IM 0 (46 4E 66 6E), IM 1 (56 76), IM 2 (5E 7E)
        z.iff &= uint8_t(~(IM1 | IM2));
        if constexpr ((Y & 3) == 2)
            z.iff |= IM1;
        else if constexpr ((Y & 3) == 3)
            z.iff |= IM2;
    } else if constexpr (Op == 0x47) {
        z.I = z.A;
    } else if constexpr (Op == 0x4F) {
        z.r_base = uint8_t(((z.A - z.fetches) & 0x7F) | (z.A & 0x80));
    } else if constexpr (Op == 0x57 || Op == 0x5F) { // LD A,I; LD A,R
        z.A = Op == 0x57 ? z.I : current_r(z);
        z.F = uint8_t((z.F & FC) | flags_sz53[z.A] | ((z.iff & IFF2) ? FPV : 0));
        z.ld_air_mark = z.cycles;
        sets_flags = true;
    } else if constexpr (Op == 0x67 || Op == 0x6F) { // RRD, RLD
        const uint8_t v = z80_read(z, z.HL);
        if constexpr (Op == 0x67) {
            z80_write(z, z.HL, uint8_t(z.A << 4 | v >> 4));
            z.A = uint8_t((z.A & 0xF0) | (v & 0x0F));
        } else {
            z80_write(z, z.HL, uint8_t(v << 4 | (z.A & 0x0F)));
            z.A = uint8_t((z.A & 0xF0) | v >> 4);
        }
        z.WZ = uint16_t(z.HL + 1);
        z.F = uint8_t((z.F & FC) | flags_sz53p[z.A]);
        sets_flags = true;
    } else if constexpr (X == 2 && Y >= 4 && R <= 3) { // block instructions
        constexpr Block kind = R == 0   ? Block::load
                               : R == 1 ? Block::compare
                               : R == 2 ? Block::input
                                        : Block::output;
        constexpr int dir = Q == 0 ? 1 : -1;
        if constexpr (Y >= 6) {
            block_repeat<kind, dir, Op>(z);
        } else {
            uint8_t v;
            block_step<kind, dir>(z, v);
        }
        sets_flags = true;
    } else if constexpr (Op == 0xFE) {
        z80_trap(z);
    }
    // Every other code: a no-op of two opcode fetches.
    if (sets_flags)
        z80_flags_written(z);
}

template <class C>
void z80_step_ed(C& z)
{
    const uint8_t op = z80_read(z, z.PC);
    z.PC = uint16_t(z.PC + 1);
    count_fetch(z);
    z.cycles -= timing_ed[op];
    switch (op) {
#define Z80_ED_CASE(n)                                                                             \
    case n:                                                                                        \
        ed_op<n>(z);                                                                               \
        break;
        Z80_CASES_256(Z80_ED_CASE)
#undef Z80_ED_CASE
    }
}

} // namespace z80_ops
