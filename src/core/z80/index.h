// Z80 DD and FD pages: the instructions that use IX or IY in place of HL (with (I+d) for
// (HL), and the halves Ih / Il for H and L), the index CB page with its register-copy forms,
// lone prefixes, and every other opcode, which runs as its unprefixed instruction after the
// prefix's 4 cycles. The two pages are one implementation, instantiated for IX and for IY.
//
// Functions: z80_step_dd<C>, z80_step_fd<C> (the pages, entered after DD or FD).
//
//   case 0xDD: run_page(x, z80_step_dd<C>);   // from the unprefixed page
//   z80_step_fd(z);                           // PC on the byte after FD
//   // DD CB d op: the index CB page
#pragma once

#include "z80/base_ops.h"
#include "z80/dispatch.h"
#include "z80/ops.h"

namespace z80_ops {

template <bool UseIY, class C>
inline uint16_t& index_reg(C& z)
{
    if constexpr (UseIY)
        return z.IY;
    else
        return z.IX;
}

// Operand r with H and L replaced by the halves of the index register (codes 4 and 5).
template <int R, bool UseIY, class C>
inline uint8_t get_half(C& z)
{
    if constexpr (R == 4)
        return uint8_t(index_reg<UseIY>(z) >> 8);
    else if constexpr (R == 5)
        return uint8_t(index_reg<UseIY>(z));
    else
        return get_r<R>(z);
}

template <int R, bool UseIY, class C>
inline void set_half(C& z, uint8_t v)
{
    uint16_t& reg = index_reg<UseIY>(z);
    if constexpr (R == 4)
        reg = uint16_t((reg & 0x00FF) | v << 8);
    else if constexpr (R == 5)
        reg = uint16_t((reg & 0xFF00) | v);
    else
        set_r<R>(z, v);
}

// Reads the displacement d at PC and returns the effective address I + d, which is also
// left in WZ.
template <bool UseIY, class C>
inline uint16_t displaced(C& z)
{
    const int8_t d = int8_t(z80_read(z, z.PC));
    z.PC = uint16_t(z.PC + 1);
    z.WZ = uint16_t(index_reg<UseIY>(z) + d);
    return z.WZ;
}

// The register copy of the DD CB / FD CB forms whose low 3 bits are not 6: B, C, D, E, H, L,
// -, A (the plain H and L).
template <class C>
inline void copy_to_register(C& z, int r, uint8_t v)
{
    switch (r) {
    case 0:
        z.B = v;
        break;
    case 1:
        z.C = v;
        break;
    case 2:
        z.D = v;
        break;
    case 3:
        z.E = v;
        break;
    case 4:
        z.H = v;
        break;
    case 5:
        z.L = v;
        break;
    case 7:
        z.A = v;
        break;
    default:
        break;
    }
}

// An opcode without index use: runs as the unprefixed instruction, costing what it costs
// unprefixed (charged by the index page) after the prefix's 4.
template <unsigned Op, class C>
inline void unprefixed(C& z)
{
    Exec<C> x{z};
    base_op<Op, 2>(x);
    store_state(x);
}

// DD CB d op / FD CB d op, entered with PC on d: the operation on (I+d), the result also
// copied into the register of the low 3 bits unless they are 6 (BIT copies nothing).
template <bool UseIY, class C>
void index_cb(C& z)
{
    const uint8_t d = z80_read(z, z.PC);
    const uint8_t op = z80_read(z, uint16_t(z.PC + 1));
    z.PC = uint16_t(z.PC + 2);
    z.cycles -= timing_index_cb[op];
    const uint16_t address = uint16_t(index_reg<UseIY>(z) + int8_t(d));
    z.WZ = address;
    const int kind = op >> 6, b = (op >> 3) & 7;
    const uint8_t v = z80_read(z, address);
    if (kind == 1) {
        bit_test(z, b, v, uint8_t(address >> 8)); // BIT b,(I+d), whatever the low 3 bits
        z80_flags_written(z);
        return;
    }
    uint8_t result;
    if (kind == 0) {
        result = rotate_shift(z, b, v);
        z80_flags_written(z);
    } else {
        result = kind == 2 ? uint8_t(v & ~(1 << b)) : uint8_t(v | 1 << b);
    }
    z80_write(z, address, result);
    copy_to_register(z, op & 7, result);
}

template <unsigned Op, bool UseIY, class C>
inline void index_op(C& z)
{
    constexpr int X = Op >> 6, Y = (Op >> 3) & 7, R = Op & 7, P = Y >> 1;
    uint16_t& reg = index_reg<UseIY>(z);
    bool sets_flags = false;

    if constexpr (Op == 0xCB) {
        index_cb<UseIY>(z);
        return;
    } else if constexpr (Op == 0xDD || Op == 0xED || Op == 0xFD) {
        // The prefix alone: the next byte starts the next instruction and is counted then.
        z.PC = uint16_t(z.PC - 1);
        --z.fetches;
        return;
    } else if constexpr (!z80_tables_detail::uses_index(Op)) {
        unprefixed<Op>(z); // includes HALT, DI and EI
        return;
    } else if constexpr (X == 0 && (Op & 0x0F) == 0x09) { // ADD I,BC/DE/I/SP
        const uint16_t operand = P == 2 ? reg : pair_sp<P>(z);
        reg = add16(z, reg, operand);
        sets_flags = true;
    } else if constexpr (Op == 0x21) {
        reg = read16(z, z.PC);
        z.PC = uint16_t(z.PC + 2);
    } else if constexpr (Op == 0x22 || Op == 0x2A) {
        const uint16_t address = read16(z, z.PC);
        z.PC = uint16_t(z.PC + 2);
        if constexpr (Op == 0x22)
            write16(z, address, reg);
        else
            reg = read16(z, address);
        z.WZ = uint16_t(address + 1);
    } else if constexpr (Op == 0x23) {
        reg = uint16_t(reg + 1);
    } else if constexpr (Op == 0x2B) {
        reg = uint16_t(reg - 1);
    } else if constexpr (X == 0 && (Y == 4 || Y == 5) && R >= 4 && R <= 6) { // Ih / Il
        if constexpr (R == 4) {
            set_half<Y, UseIY>(z, inc8(z, get_half<Y, UseIY>(z)));
            sets_flags = true;
        } else if constexpr (R == 5) {
            set_half<Y, UseIY>(z, dec8(z, get_half<Y, UseIY>(z)));
            sets_flags = true;
        } else {
            set_half<Y, UseIY>(z, z80_read(z, z.PC));
            z.PC = uint16_t(z.PC + 1);
        }
    } else if constexpr (Op == 0x34 || Op == 0x35) {
        const uint16_t address = displaced<UseIY>(z);
        const uint8_t v = z80_read(z, address);
        z80_write(z, address, Op == 0x34 ? inc8(z, v) : dec8(z, v));
        sets_flags = true;
    } else if constexpr (Op == 0x36) { // LD (I+d),n: displacement first, then n
        const uint16_t address = displaced<UseIY>(z);
        const uint8_t n = z80_read(z, z.PC);
        z.PC = uint16_t(z.PC + 1);
        z80_write(z, address, n);
    } else if constexpr (X == 1 && Y == 6) { // LD (I+d),r with the plain H, L
        const uint16_t address = displaced<UseIY>(z);
        z80_write(z, address, get_r<R>(z));
    } else if constexpr (X == 1 && R == 6) { // LD r,(I+d) with the plain H, L
        const uint16_t address = displaced<UseIY>(z);
        set_r<Y>(z, z80_read(z, address));
    } else if constexpr (X == 1) { // loads with Ih or Il on either side
        set_half<Y, UseIY>(z, get_half<R, UseIY>(z));
    } else if constexpr (X == 2 && R == 6) {
        alu_op<Y>(z, z80_read(z, displaced<UseIY>(z)));
        sets_flags = true;
    } else if constexpr (X == 2) {
        alu_op<Y>(z, get_half<R, UseIY>(z));
        sets_flags = true;
    } else if constexpr (Op == 0xE1) {
        reg = pop16(z);
    } else if constexpr (Op == 0xE5) {
        push16(z, reg);
    } else if constexpr (Op == 0xE3) { // EX (SP),I in the order of EX (SP),HL
        const uint8_t lo = z80_read(z, z.SP);
        z80_write(z, z.SP, uint8_t(reg));
        const uint16_t high_address = uint16_t(z.SP + 1);
        const uint8_t hi = z80_read(z, high_address);
        z80_write(z, high_address, uint8_t(reg >> 8));
        reg = uint16_t(hi << 8 | lo);
        z.WZ = reg;
    } else if constexpr (Op == 0xE9) {
        z.PC = reg;
    } else {
        static_assert(Op == 0xF9);
        z.SP = reg;
    }
    if (sets_flags)
        z80_flags_written(z);
}

template <bool UseIY, class C>
inline void index_step(C& z)
{
    const uint8_t op = z80_read(z, z.PC);
    z.PC = uint16_t(z.PC + 1);
    count_fetch(z);
    z.cycles -= timing_index[op];
    switch (op) {
#define Z80_INDEX_CASE(n)                                                                          \
    case n:                                                                                        \
        index_op<n, UseIY>(z);                                                                     \
        break;
        Z80_CASES_256(Z80_INDEX_CASE)
#undef Z80_INDEX_CASE
    }
}

template <class C>
void z80_step_dd(C& z)
{
    index_step<false>(z);
}

template <class C>
void z80_step_fd(C& z)
{
    index_step<true>(z);
}

} // namespace z80_ops
