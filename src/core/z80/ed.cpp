// Z80 ED page: port input and output through (C), 16-bit ADC/SBC and loads, NEG, RETN/RETI,
// IM, the I and R transfers, RRD/RLD, the block instructions (single and repeating), the
// repeated prefix ED ED, the trap ED FE, and the unrecognized codes, which are 0-cycle no-ops.
#include <cstdio>

#include "z80/dispatch.h"
#include "z80/ops.h"

using namespace z80_ops;

namespace {

enum class Block { load, compare, input, output };

// One step of LDI/LDD, CPI/CPD, INI/IND or OUTI/OUTD (Dir +1 or -1), with its flags. Returns
// true when the repeating form of the instruction would stop after this step.
template <Block Kind, int Dir>
inline bool block_step(Z80Cpu& z)
{
    if constexpr (Kind == Block::load) {
        mem_write(z.DE, mem_read(z.HL));
        z.HL = uint16_t(z.HL + Dir);
        z.DE = uint16_t(z.DE + Dir);
        z.BC = uint16_t(z.BC - 1);
        z.F = uint8_t((z.F & KEEP_SZ53C) | (z.BC != 0 ? FPV : 0));
        return z.BC == 0;
    } else if constexpr (Kind == Block::compare) {
        const uint8_t v = mem_read(z.HL);
        z.HL = uint16_t(z.HL + Dir);
        z.BC = uint16_t(z.BC - 1);
        const int r = z.A - v;
        z.F = uint8_t((z.F & FC) | FN | flags_sz[r & 0xFF] | ((z.A ^ v ^ r) & FH) | (z.BC != 0 ? FPV : 0));
        return z.BC == 0 || r == 0;
    } else if constexpr (Kind == Block::input) {
        const uint8_t v = port_in(z.BC);
        mem_write(z.HL, v);
        z.HL = uint16_t(z.HL + Dir);
        z.B = uint8_t(z.B - 1);
        z.F = z.B == 0 ? FZ | FN : FN;
        return z.B == 0;
    } else {
        z.B = uint8_t(z.B - 1);
        const uint8_t v = mem_read(z.HL);
        z.HL = uint16_t(z.HL + Dir);
        port_out(z.BC, v);
        z.F = uint8_t((z.B == 0 ? FZ | FN : FN) | (v + z.L > 0xFF ? FH | FC : 0));
        return z.B == 0;
    }
}

// LDIR, LDDR, CPIR, CPDR, INIR, INDR, OTIR, OTDR: 21 cycles per step, 16 for the last one.
// When the budget runs out first, PC goes back to the ED byte and the next call resumes.
template <Block Kind, int Dir>
inline void block_repeat(Z80Cpu& z)
{
    for (;;) {
        const bool last = block_step<Kind, Dir>(z);
        z.cycles -= 21;
        if (last) {
            z.cycles += 5;
            return;
        }
        if (z.cycles <= 0) {
            z.PC = uint16_t(z.PC - 2);
            return;
        }
    }
}

void report_unrecognized(const Z80Cpu& z, uint8_t op, uint16_t at)
{
    if (z.report_unrecognized)
        std::printf("[Z80 %lX] Unrecognized instruction: ED %02X at PC=%04X\n", static_cast<unsigned long>(z.tag),
                    op, at);
}

template <unsigned Op>
inline void ed_op(Z80Cpu& z, uint16_t at)
{
    constexpr int X = Op >> 6, Y = (Op >> 3) & 7, R = Op & 7, P = Y >> 1, Q = Y & 1;

    if constexpr (X == 1 && R == 0) {  // IN r,(C); IN F,(C) sets the flags only
        const uint8_t v = port_in(z.BC);
        z.F = uint8_t((z.F & FC) | flags_szp[v]);
        if constexpr (Y != 6)
            set_r<Y>(z, v);
    } else if constexpr (X == 1 && R == 1 && Y != 6) {  // OUT (C),r
        port_out(z.BC, get_r<Y>(z));
    } else if constexpr (X == 1 && R == 2) {
        if constexpr (Q == 0)
            z.HL = sbc16(z, z.HL, pair_sp<P>(z));
        else
            z.HL = adc16(z, z.HL, pair_sp<P>(z));
    } else if constexpr (X == 1 && R == 3) {
        const uint16_t address = read16(z.PC);
        z.PC = uint16_t(z.PC + 2);
        if constexpr (Q == 0)
            write16(address, pair_sp<P>(z));
        else
            pair_sp<P>(z) = read16(address);
    } else if constexpr (Op == 0x44) {  // NEG
        const uint8_t a = z.A;
        z.A = 0;
        z.A = subtract(z, a, 0);
    } else if constexpr (Op == 0x45 || Op == 0x4D) {  // RETN, RETI
        z.iff = uint8_t((z.iff & ~IFF1) | ((z.iff & IFF2) ? IFF1 : 0));
        z.PC = pop16(z);
    } else if constexpr (Op == 0x46 || Op == 0x56 || Op == 0x5E) {
        z.iff &= uint8_t(~(IM1 | IM2));
        if constexpr (Op == 0x56)
            z.iff |= IM1;
        else if constexpr (Op == 0x5E)
            z.iff |= IM2;
    } else if constexpr (Op == 0x47) {
        z.I = z.A;
    } else if constexpr (Op == 0x4F) {
        z.R = z.A;
    } else if constexpr (Op == 0x57 || Op == 0x5F) {  // LD A,I; LD A,R
        if constexpr (Op == 0x5F) {
            // R is not counted per fetch: each read moves its low 7 bits back by the budget
            // left at that moment, bit 7 staying as LD R,A left it.
            z.R = uint8_t(((uint32_t(z.R) - uint32_t(z.cycles)) & 0x7F) | (z.R & 0x80));
            z.A = z.R;
        } else {
            z.A = z.I;
        }
        z.F = uint8_t((z.F & FC) | flags_sz[z.A] | ((z.iff & IFF2) ? FPV : 0));
    } else if constexpr (Op == 0x67 || Op == 0x6F) {  // RRD, RLD
        const uint8_t v = mem_read(z.HL);
        if constexpr (Op == 0x67) {
            mem_write(z.HL, uint8_t(z.A << 4 | v >> 4));
            z.A = uint8_t((z.A & 0xF0) | (v & 0x0F));
        } else {
            mem_write(z.HL, uint8_t(v << 4 | (z.A & 0x0F)));
            z.A = uint8_t((z.A & 0xF0) | v >> 4);
        }
        z.F = uint8_t((z.F & FC) | flags_szp[z.A]);
    } else if constexpr (X == 2 && Y >= 4 && R <= 3) {  // block instructions
        constexpr Block kind = R == 0 ? Block::load : R == 1 ? Block::compare : R == 2 ? Block::input : Block::output;
        constexpr int dir = Q == 0 ? 1 : -1;
        if constexpr (Y >= 6)
            block_repeat<kind, dir>(z);
        else
            block_step<kind, dir>(z);
    } else if constexpr (Op == 0xED) {
        z.PC = uint16_t(z.PC - 1);  // the second ED starts the next instruction
        count_free_step(z);
    } else if constexpr (Op == 0xFE) {
        rom_trap(z);
        count_free_step(z);
    } else {
        report_unrecognized(z, uint8_t(Op), at);
        count_free_step(z);
    }
}

}  // namespace

void z80_step_ed(Z80Cpu& z)
{
    const uint16_t at = uint16_t(z.PC - 1);
    const uint8_t op = mem_read(z.PC);
    z.PC = uint16_t(z.PC + 1);
    z.cycles -= timing_ed[op];
    switch (op) {
#define Z80_ED_CASE(n)   \
    case n:              \
        ed_op<n>(z, at); \
        break;
        Z80_CASES_256(Z80_ED_CASE)
#undef Z80_ED_CASE
    }
}
