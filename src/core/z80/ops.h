// Z80 arithmetic and flag helpers shared by the instruction pages (unprefixed, CB, ED and
// index): 8-bit ALU operations, increments, 16-bit additions, rotates and shifts, BIT, stack
// pushes and pops, the refresh counter, and the entry points of the prefixed pages. Every
// flag result includes bits 5 and 3 as the chip sets them.
//
// Functions: get_r, set_r, pair_sp, pair_af (operand decoding), read16, write16, push16, pop16,
// condition, alu_add, alu_adc, alu_sub, alu_sbc, alu_and, alu_xor, alu_or, alu_cp, alu_op,
// inc8, dec8, add16, adc16, sbc16, rotate_shift, bit_test, count_fetch, clock_of,
// fetches_of, current_r, enter_execution, leave_execution, and the page steps z80_step_cb,
// z80_step_ed, z80_step_dd and z80_step_fd.
//
//   alu_add(z, z.B);                  // ADD A,B with its flags
//   z.HL = add16(z, z.HL, z.DE);      // ADD HL,DE
//   z.B = rotate_shift<2>(z, z.B);    // RL B
#pragma once

#include <cstdint>

#include "z80/tables.h"
#include "z80/z80.h"

namespace z80_ops {

inline constexpr uint8_t FS = Z80_FLAG_S;
inline constexpr uint8_t FZ = Z80_FLAG_Z;
inline constexpr uint8_t F5 = Z80_FLAG_5;
inline constexpr uint8_t FH = Z80_FLAG_H;
inline constexpr uint8_t F3 = Z80_FLAG_3;
inline constexpr uint8_t FPV = Z80_FLAG_PV;
inline constexpr uint8_t FN = Z80_FLAG_N;
inline constexpr uint8_t FC = Z80_FLAG_C;
// Flags that the 16-bit ADD, SCF, CCF and the accumulator rotates leave untouched.
inline constexpr uint8_t KEEP_SZP = FS | FZ | FPV;
// Flag bits 5 and 3.
inline constexpr uint8_t F53 = F5 | F3;

// Register r of the opcode encoding: B, C, D, E, H, L, (HL), A for codes 0-7.
template <int R, class C>
inline uint8_t get_r(C& z)
{
    if constexpr (R == 0)
        return z.B;
    else if constexpr (R == 1)
        return z.C;
    else if constexpr (R == 2)
        return z.D;
    else if constexpr (R == 3)
        return z.E;
    else if constexpr (R == 4)
        return z.H;
    else if constexpr (R == 5)
        return z.L;
    else if constexpr (R == 6)
        return z80_read(z, z.HL);
    else
        return z.A;
}

template <int R, class C>
inline void set_r(C& z, uint8_t v)
{
    if constexpr (R == 0)
        z.B = v;
    else if constexpr (R == 1)
        z.C = v;
    else if constexpr (R == 2)
        z.D = v;
    else if constexpr (R == 3)
        z.E = v;
    else if constexpr (R == 4)
        z.H = v;
    else if constexpr (R == 5)
        z.L = v;
    else if constexpr (R == 6)
        z80_write(z, z.HL, v);
    else
        z.A = v;
}

// Register pair of the encoding: BC, DE, HL, then SP (loads, arithmetic) or AF (PUSH, POP).
template <int P>
inline uint16_t& pair_sp(Z80Cpu& z)
{
    if constexpr (P == 0)
        return z.BC;
    else if constexpr (P == 1)
        return z.DE;
    else if constexpr (P == 2)
        return z.HL;
    else
        return z.SP;
}

template <int P>
inline uint16_t& pair_af(Z80Cpu& z)
{
    if constexpr (P == 3)
        return z.AF;
    else
        return pair_sp<P>(z);
}

template <class C>
inline uint16_t read16(const C& z, uint16_t address)
{
    const uint8_t lo = z80_read(z, address);
    return uint16_t(lo | z80_read(z, uint16_t(address + 1)) << 8);
}

template <class C>
inline void write16(C& z, uint16_t address, uint16_t value)
{
    z80_write(z, address, uint8_t(value));
    z80_write(z, uint16_t(address + 1), uint8_t(value >> 8));
}

template <class C>
inline void push16(C& z, uint16_t value)
{
    z.SP = uint16_t(z.SP - 1);
    z80_write(z, z.SP, uint8_t(value >> 8));
    z.SP = uint16_t(z.SP - 1);
    z80_write(z, z.SP, uint8_t(value));
}

template <class C>
inline uint16_t pop16(C& z)
{
    const uint8_t lo = z80_read(z, z.SP);
    z.SP = uint16_t(z.SP + 1);
    const uint8_t hi = z80_read(z, z.SP);
    z.SP = uint16_t(z.SP + 1);
    return uint16_t(hi << 8 | lo);
}

// Condition cc of JP, JR, CALL and RET: NZ, Z, NC, C, PO, PE, P, M.
template <int Cc>
inline bool condition(const Z80Cpu& z)
{
    constexpr uint8_t masks[4] = {FZ, FC, FPV, FS};
    const bool set = (z.F & masks[Cc >> 1]) != 0;
    return (Cc & 1) ? set : !set;
}

inline void alu_add(Z80Cpu& z, uint8_t s)
{
    const unsigned a = z.A, r = a + s;
    z.F = uint8_t(flags_sz53[r & 0xFF] | ((a ^ s ^ r) & FH) | (((a ^ r) & (s ^ r) & 0x80) >> 5) |
                  (r >> 8));
    z.A = uint8_t(r);
}

inline void alu_adc(Z80Cpu& z, uint8_t s)
{
    const unsigned a = z.A, r = a + s + (z.F & FC);
    z.F = uint8_t(flags_sz53[r & 0xFF] | ((a ^ s ^ r) & FH) | (((a ^ r) & (s ^ r) & 0x80) >> 5) |
                  (r >> 8));
    z.A = uint8_t(r);
}

// A - s - borrow with the flags of SUB/SBC (bits 5 and 3 from the result); returns the result.
inline uint8_t subtract(Z80Cpu& z, uint8_t s, int borrow)
{
    const int a = z.A, r = a - s - borrow;
    z.F = uint8_t(flags_sz53[r & 0xFF] | ((a ^ s ^ r) & FH) | (((a ^ s) & (a ^ r) & 0x80) >> 5) |
                  FN | ((r >> 8) & FC));
    return uint8_t(r);
}

inline void alu_sub(Z80Cpu& z, uint8_t s)
{
    z.A = subtract(z, s, 0);
}
inline void alu_sbc(Z80Cpu& z, uint8_t s)
{
    z.A = subtract(z, s, z.F & FC);
}

// CP: the flags of SUB, but bits 5 and 3 from the operand, not from the difference.
inline void alu_cp(Z80Cpu& z, uint8_t s)
{
    const int a = z.A, r = a - s;
    z.F = uint8_t(flags_sz[r & 0xFF] | (s & F53) | ((a ^ s ^ r) & FH) |
                  (((a ^ s) & (a ^ r) & 0x80) >> 5) | FN | ((r >> 8) & FC));
}

inline void alu_and(Z80Cpu& z, uint8_t s)
{
    z.A &= s;
    z.F = uint8_t(flags_sz53p[z.A] | FH);
}

inline void alu_xor(Z80Cpu& z, uint8_t s)
{
    z.A ^= s;
    z.F = flags_sz53p[z.A];
}

inline void alu_or(Z80Cpu& z, uint8_t s)
{
    z.A |= s;
    z.F = flags_sz53p[z.A];
}

// The eight accumulator operations by their 3-bit code: ADD ADC SUB SBC AND XOR OR CP.
template <int Op>
inline void alu_op(Z80Cpu& z, uint8_t s)
{
    if constexpr (Op == 0)
        alu_add(z, s);
    else if constexpr (Op == 1)
        alu_adc(z, s);
    else if constexpr (Op == 2)
        alu_sub(z, s);
    else if constexpr (Op == 3)
        alu_sbc(z, s);
    else if constexpr (Op == 4)
        alu_and(z, s);
    else if constexpr (Op == 5)
        alu_xor(z, s);
    else if constexpr (Op == 6)
        alu_or(z, s);
    else
        alu_cp(z, s);
}

inline uint8_t inc8(Z80Cpu& z, uint8_t v)
{
    const uint8_t r = uint8_t(v + 1);
    z.F =
        uint8_t((z.F & FC) | flags_sz53[r] | ((v & 0x0F) == 0x0F ? FH : 0) | (v == 0x7F ? FPV : 0));
    return r;
}

inline uint8_t dec8(Z80Cpu& z, uint8_t v)
{
    const uint8_t r = uint8_t(v - 1);
    z.F = uint8_t((z.F & FC) | flags_sz53[r] | ((v & 0x0F) == 0 ? FH : 0) | (v == 0x80 ? FPV : 0) |
                  FN);
    return r;
}

// ADD HL,rr (also ADD IX,rr / ADD IY,rr); WZ = the first operand + 1.
inline uint16_t add16(Z80Cpu& z, uint16_t a, uint16_t b)
{
    const unsigned r = unsigned(a) + b;
    z.WZ = uint16_t(a + 1);
    z.F = uint8_t((z.F & KEEP_SZP) | ((r >> 8) & F53) | (((a ^ b ^ r) >> 8) & FH) | (r >> 16));
    return uint16_t(r);
}

inline uint16_t adc16(Z80Cpu& z, uint16_t a, uint16_t b)
{
    const unsigned r = unsigned(a) + b + (z.F & FC);
    z.WZ = uint16_t(a + 1);
    z.F = uint8_t(((r >> 8) & (FS | F53)) | ((r & 0xFFFF) == 0 ? FZ : 0) |
                  (((a ^ b ^ r) >> 8) & FH) | (((a ^ r) & (b ^ r) & 0x8000) >> 13) | (r >> 16));
    return uint16_t(r);
}

inline uint16_t sbc16(Z80Cpu& z, uint16_t a, uint16_t b)
{
    const int r = int(a) - b - (z.F & FC);
    z.WZ = uint16_t(a + 1);
    z.F =
        uint8_t(((r >> 8) & (FS | F53)) | ((r & 0xFFFF) == 0 ? FZ : 0) | (((a ^ b ^ r) >> 8) & FH) |
                (((a ^ b) & (a ^ r) & 0x8000) >> 13) | FN | ((r >> 16) & FC));
    return uint16_t(r);
}

// CB rotates and shifts by their 3-bit code: RLC RRC RL RR SLA SRA SLL SRL.
template <int Op>
inline uint8_t rotate_shift(Z80Cpu& z, uint8_t v)
{
    unsigned r, carry;
    if constexpr (Op == 0) {
        r = v << 1 | v >> 7;
        carry = v >> 7;
    } else if constexpr (Op == 1) {
        r = v >> 1 | v << 7;
        carry = v & 1;
    } else if constexpr (Op == 2) {
        r = v << 1 | (z.F & FC);
        carry = v >> 7;
    } else if constexpr (Op == 3) {
        r = v >> 1 | (z.F & FC) << 7;
        carry = v & 1;
    } else if constexpr (Op == 4) {
        r = v << 1;
        carry = v >> 7;
    } else if constexpr (Op == 5) {
        r = (v & 0x80) | v >> 1;
        carry = v & 1;
    } else if constexpr (Op == 6) {
        r = v << 1 | 1;
        carry = v >> 7;
    } else {
        r = v >> 1;
        carry = v & 1;
    }
    const uint8_t result = uint8_t(r);
    z.F = uint8_t(flags_sz53p[result] | carry);
    return result;
}

// The same by a code known only at run time (index CB page).
inline uint8_t rotate_shift(Z80Cpu& z, int op, uint8_t v)
{
    switch (op & 7) {
    case 0:
        return rotate_shift<0>(z, v);
    case 1:
        return rotate_shift<1>(z, v);
    case 2:
        return rotate_shift<2>(z, v);
    case 3:
        return rotate_shift<3>(z, v);
    case 4:
        return rotate_shift<4>(z, v);
    case 5:
        return rotate_shift<5>(z, v);
    case 6:
        return rotate_shift<6>(z, v);
    default:
        return rotate_shift<7>(z, v);
    }
}

// BIT b,v: C kept, H set, S/Z/P from the tested bit alone; bits 5 and 3 from xy, which is
// the operand itself for a register, the high byte of WZ for (HL) and of I+d for (I+d).
inline void bit_test(Z80Cpu& z, int b, uint8_t v, uint8_t xy)
{
    z.F = uint8_t((z.F & FC) | FH | flags_szp[v & (1 << b)] | (xy & F53));
}

// One opcode fetch more, inside z80_execute (R follows from it when the call returns).
inline void count_fetch(Z80Cpu& z)
{
    ++z.fetches;
}

// The budget and the count of opcode fetches as one number: fetches * 2^32 + cycles. An
// instruction adds 2^32 minus its cost, so one addition both counts the fetch and charges the
// cycles; the low 32 bits, read as signed, are the budget (it stays within int32).
constexpr int64_t clock_of(uint32_t fetches, int32_t cycles)
{
    return int64_t(uint64_t(fetches) << 32) + cycles;
}

// The fetches of a clock_of value.
constexpr uint32_t fetches_of(int64_t clock)
{
    return uint32_t(uint64_t(clock - int32_t(uint32_t(uint64_t(clock)))) >> 32);
}

// R as the program sees it, inside z80_execute: the low 7 bits count, bit 7 stays.
inline uint8_t current_r(const Z80Cpu& z)
{
    return uint8_t((z.r_base & 0x80) | ((z.r_base + z.fetches) & 0x7F));
}

// A flags_clock that no instruction leaves (no call counts that many fetches).
inline constexpr int64_t NO_FLAGS_CLOCK = clock_of(UINT32_MAX, 0);

// Moves R and Q into the working fields at the start of z80_execute (cycles already holding
// the budget), and back at its end.
inline void enter_execution(Z80Cpu& z)
{
    z.r_base = z.R;
    z.fetches = 0;
    // Q = F means that the last instruction wrote F (or F is 0, where both readings agree).
    z.flags_clock = z.Q == z.F ? clock_of(0, z.cycles) : NO_FLAGS_CLOCK;
}

inline void leave_execution(Z80Cpu& z)
{
    z.R = current_r(z);
    z.Q = fetches_of(z.flags_clock) == z.fetches ? z.F : 0;
}

// The prefixed pages. Each is entered with PC on the byte after its prefix and with
// Z80Cpu::cycles holding the current budget; it leaves both up to date.
template <class C>
void z80_step_cb(C& z);
template <class C>
void z80_step_ed(C& z);
template <class C>
void z80_step_dd(C& z);
template <class C>
void z80_step_fd(C& z);

} // namespace z80_ops
