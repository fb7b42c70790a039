// Z80 unprefixed instructions: one handler per opcode, specialised at compile time from the
// opcode's fields, acting on a working state that keeps PC, the budget and the refresh
// counter in locals. Used by the execution loop and by the index pages for the opcodes they
// run unchanged.
//
// Types and functions: Exec, base_op<opcode>, fetch8, fetch16, load_state, store_state.
//
//   Exec x{z};                        // copies PC, cycles and R out of the record
//   base_op<0x3E>(x);                 // LD A,n: reads n at x.pc
//   store_state(x);                   // and back into it
#pragma once

#include <climits>
#include <cstdint>
#include <utility>

#include "z80/ops.h"

namespace z80_ops {

inline constexpr int64_t ONE_FETCH = int64_t(1) << 32;

// Working state of the loop: the record, with PC and the clock (budget and fetches) held
// apart so that the compiler can keep them in registers (memory writes cannot alias them). An
// Exec never leaves the function that made it; every call out (prefixed page, trap,
// interrupt) first copies them back into the record.
template <class C>
struct Exec {
    C& z;          // the processor; PC, cycles and fetches in it are stale while an Exec is live
    uint16_t pc;   // current program counter
    int64_t clock; // clock_of(fetches, cycles)

    explicit Exec(C& record)
        : z(record), pc(record.PC), clock(clock_of(record.fetches, record.cycles))
    {
    }

    int32_t cycles() const { return int32_t(uint32_t(uint64_t(clock))); }
    uint32_t fetches() const { return fetches_of(clock); }
    void spend(int32_t n) { clock -= n; }
    void set_cycles(int32_t n) { clock += int64_t(n) - cycles(); }
};

// The budget value that no instruction leaves: ld_air_mark when no LD A,I / LD A,R counts.
inline constexpr int32_t NO_MARK = INT32_MIN;

template <class C>
inline uint8_t fetch8(Exec<C>& x)
{
    return z80_read(x.z, x.pc++);
}

template <class C>
inline uint16_t fetch16(Exec<C>& x)
{
    const uint8_t lo = fetch8(x);
    return uint16_t(lo | fetch8(x) << 8);
}

template <class C>
inline void store_state(Exec<C>& x)
{
    x.z.PC = x.pc;
    x.z.cycles = x.cycles();
    x.z.fetches = x.fetches();
}

template <class C>
inline void load_state(Exec<C>& x)
{
    x.pc = x.z.PC;
    x.clock = clock_of(x.z.fetches, x.z.cycles);
}

// Runs one prefixed page with the record up to date.
template <class C>
inline void run_page(Exec<C>& x, void (*page)(C&))
{
    store_state(x);
    page(x.z);
    load_state(x);
}

template <class C>
inline void jump_relative(Exec<C>& x, uint8_t displacement)
{
    x.pc = uint16_t(x.pc + int8_t(displacement));
    x.z.WZ = x.pc;
}

template <class C>
inline void call(Exec<C>& x, uint16_t target)
{
    push16(x.z, x.pc);
    x.pc = target;
    x.z.WZ = target;
}

// HALT: PC stays on the 0x76 byte until an interrupt request, and the chip runs NOPs there,
// one opcode fetch (R + 1) every 4 cycles; those of the rest of the budget are counted here
// at once.
template <class C>
inline void halt(Exec<C>& x)
{
    x.pc = uint16_t(x.pc - 1);
    x.z.iff |= HALTED;
    if (x.cycles() > 0) {
        const int32_t nops = (x.cycles() + 3) / 4;
        x.clock += nops * (ONE_FETCH - 4);
    }
}

template <class C>
inline void enable_interrupts(Exec<C>& x)
{
    C& z = x.z;
    z.ld_air_mark = NO_MARK; // the budget may go up again when the delay ends
    // An EI during the delay of another ends it like any instruction: on the chip a run of
    // EIs holds interrupts off to its end, but here it must not hold the call.
    if (z.iff & EI_PENDING)
        return;
    // No interrupt is accepted right after EI, even when they were already enabled. IFF1 is
    // set by the loop once the next instruction is done; until then the budget is parked in
    // ei_saved_cycles and the loop runs on a budget of 1. Within z80_step the call ends here
    // (its budget of 1 is spent) and the next call runs that instruction.
    z.iff = uint8_t((z.iff & ~IFF1) | IFF2 | EI_PENDING);
    if (z.stepping) {
        z.ei_saved_cycles = 1;
        return;
    }
    z.ei_saved_cycles = x.cycles();
    x.set_cycles(1);
}

template <class C>
inline void disable_interrupts(Exec<C>& x)
{
    C& z = x.z;
    if (z.iff & EI_PENDING) {
        x.spend(1 - z.ei_saved_cycles);
        z.ld_air_mark = NO_MARK;
        z.delayed_request = false; // the delay ends with interrupts off
    }
    z.iff &= uint8_t(~(IFF1 | IFF2 | EI_PENDING));
}

// The accumulator group at 0x07-0x3F: RLCA RRCA RLA RRA DAA CPL SCF CCF. Bits 5 and 3 come
// from the new A, for SCF and CCF from A or'ed with the flags unless the previous instruction
// set them (Q = F then). Fetches = the opcode fetches of the instruction (2 after a prefix),
// which is also its length.
template <int Y, int Fetches, class C>
inline void accumulator_op(Exec<C>& x)
{
    C& z = x.z;
    uint8_t q = 0;
    if constexpr (Y >= 6)
        q = fetches_of(z.flags_clock) + Fetches == x.fetches() ? z.F : 0;
    const uint8_t a = z.A;
    if constexpr (Y == 0) {
        z.A = uint8_t(a << 1 | a >> 7);
        z.F = uint8_t((z.F & KEEP_SZP) | (z.A & F53) | (a >> 7));
    } else if constexpr (Y == 1) {
        z.A = uint8_t(a >> 1 | a << 7);
        z.F = uint8_t((z.F & KEEP_SZP) | (z.A & F53) | (a & FC));
    } else if constexpr (Y == 2) {
        z.A = uint8_t(a << 1 | (z.F & FC));
        z.F = uint8_t((z.F & KEEP_SZP) | (z.A & F53) | (a >> 7));
    } else if constexpr (Y == 3) {
        z.A = uint8_t(a >> 1 | (z.F & FC) << 7);
        z.F = uint8_t((z.F & KEEP_SZP) | (z.A & F53) | (a & FC));
    } else if constexpr (Y == 4) {
        z.AF = daa_results[a | (z.F & FC) << 8 | (z.F & FH) << 5 | (z.F & FN) << 9];
    } else if constexpr (Y == 5) {
        z.A = uint8_t(a ^ 0xFF);
        z.F = uint8_t((z.F & (KEEP_SZP | FC)) | FH | FN | (z.A & F53));
    } else if constexpr (Y == 6) {
        z.F = uint8_t((z.F & KEEP_SZP) | (((q ^ z.F) | a) & F53) | FC);
    } else {
        z.F = uint8_t((z.F & KEEP_SZP) | (((q ^ z.F) | a) & F53) | (z.F & FC) << 4 |
                      ((z.F & FC) ^ FC));
    }
}

// Whether an unprefixed opcode writes F through its result (Q = F after it); the prefixes
// leave Q to their page.
constexpr bool base_sets_flags(unsigned op)
{
    const unsigned x = op >> 6, z = op & 7, q = (op >> 3) & 1;
    if (x == 0)
        return (z == 1 && q == 1) || z == 4 || z == 5 || z == 7;
    if (x == 2)
        return true;
    if (x == 3)
        return z == 6;
    return false;
}

// Fetches: the opcode fetches of the instruction, 1, or 2 when it runs after an index prefix.
template <unsigned Op, int Fetches = 1, class C>
inline void base_op(Exec<C>& x)
{
    constexpr int X = Op >> 6, Y = (Op >> 3) & 7, Z = Op & 7, P = Y >> 1, Q = Y & 1;
    C& z = x.z;

    if constexpr (X == 0) {
        if constexpr (Z == 0) {
            if constexpr (Y == 0) {
                // NOP
            } else if constexpr (Y == 1) {
                std::swap(z.AF, z.AF_alt);
            } else if constexpr (Y == 2) { // DJNZ
                const uint8_t d = fetch8(x);
                if (--z.B != 0) {
                    x.spend(5);
                    jump_relative(x, d);
                }
            } else if constexpr (Y == 3) { // JR e
                jump_relative(x, fetch8(x));
            } else { // JR cc,e
                const uint8_t d = fetch8(x);
                if (condition<Y - 4>(z)) {
                    x.spend(5);
                    jump_relative(x, d);
                }
            }
        } else if constexpr (Z == 1) {
            if constexpr (Q == 0)
                pair_sp<P>(z) = fetch16(x);
            else
                z.HL = add16(z, z.HL, pair_sp<P>(z));
        } else if constexpr (Z == 2) {
            if constexpr (Op == 0x02 || Op == 0x12) { // LD (BC),A; LD (DE),A
                const uint16_t address = pair_sp<P>(z);
                z80_write(z, address, z.A);
                z.WZ = uint16_t(z.A << 8 | ((address + 1) & 0xFF));
            } else if constexpr (Op == 0x0A || Op == 0x1A) { // LD A,(BC); LD A,(DE)
                const uint16_t address = pair_sp<P>(z);
                z.A = z80_read(z, address);
                z.WZ = uint16_t(address + 1);
            } else if constexpr (Op == 0x22) {
                const uint16_t address = fetch16(x);
                write16(z, address, z.HL);
                z.WZ = uint16_t(address + 1);
            } else if constexpr (Op == 0x2A) {
                const uint16_t address = fetch16(x);
                z.HL = read16(z, address);
                z.WZ = uint16_t(address + 1);
            } else if constexpr (Op == 0x32) {
                const uint16_t address = fetch16(x);
                z80_write(z, address, z.A);
                z.WZ = uint16_t(z.A << 8 | ((address + 1) & 0xFF));
            } else {
                const uint16_t address = fetch16(x);
                z.A = z80_read(z, address);
                z.WZ = uint16_t(address + 1);
            }
        } else if constexpr (Z == 3) {
            uint16_t& rr = pair_sp<P>(z);
            rr = uint16_t(Q == 0 ? rr + 1 : rr - 1);
        } else if constexpr (Z == 4) {
            set_r<Y>(z, inc8(z, get_r<Y>(z)));
        } else if constexpr (Z == 5) {
            set_r<Y>(z, dec8(z, get_r<Y>(z)));
        } else if constexpr (Z == 6) {
            set_r<Y>(z, fetch8(x));
        } else {
            accumulator_op<Y, Fetches>(x);
        }
    } else if constexpr (X == 1) {
        if constexpr (Op == 0x76)
            halt(x);
        else
            set_r<Y>(z, get_r<Z>(z));
    } else if constexpr (X == 2) {
        alu_op<Y>(z, get_r<Z>(z));
    } else {
        if constexpr (Z == 0) { // RET cc
            if (condition<Y>(z)) {
                x.spend(6);
                x.pc = pop16(z);
                z.WZ = x.pc;
            }
        } else if constexpr (Z == 1) {
            if constexpr (Q == 0)
                pair_af<P>(z) = pop16(z);
            else if constexpr (P == 0) { // RET
                x.pc = pop16(z);
                z.WZ = x.pc;
            } else if constexpr (P == 1) { // EXX
                std::swap(z.BC, z.BC_alt);
                std::swap(z.DE, z.DE_alt);
                std::swap(z.HL, z.HL_alt);
            } else if constexpr (P == 2)
                x.pc = z.HL; // JP (HL)
            else
                z.SP = z.HL;           // LD SP,HL
        } else if constexpr (Z == 2) { // JP cc,nn
            const uint16_t target = fetch16(x);
            z.WZ = target;
            if (condition<Y>(z))
                x.pc = target;
        } else if constexpr (Z == 3) {
            if constexpr (Y == 0) {
                x.pc = fetch16(x);
                z.WZ = x.pc;
            } else if constexpr (Y == 1) {
                run_page(x, z80_step_cb<C>);
            } else if constexpr (Y == 2) { // OUT (n),A
                const uint8_t n = fetch8(x);
                z.cycles = x.cycles(); // the port sees how far the call has got
                z.PC = x.pc;           // and the address after the instruction
                z80_out(z, uint16_t(z.A << 8 | n), z.A);
                z.WZ = uint16_t(z.A << 8 | ((n + 1) & 0xFF));
            } else if constexpr (Y == 3) { // IN A,(n)
                const uint16_t port = uint16_t(z.A << 8 | fetch8(x));
                z.cycles = x.cycles();
                z.A = z80_in(z, port);
                z.WZ = uint16_t(port + 1);
            } else if constexpr (Y == 4) { // EX (SP),HL
                const uint8_t lo = z80_read(z, z.SP);
                z80_write(z, z.SP, z.L);
                const uint16_t high_address = uint16_t(z.SP + 1);
                const uint8_t hi = z80_read(z, high_address);
                z80_write(z, high_address, z.H);
                z.HL = uint16_t(hi << 8 | lo);
                z.WZ = z.HL;
            } else if constexpr (Y == 5) {
                std::swap(z.DE, z.HL);
            } else if constexpr (Y == 6) {
                disable_interrupts(x);
            } else {
                enable_interrupts(x);
            }
        } else if constexpr (Z == 4) { // CALL cc,nn
            const uint16_t target = fetch16(x);
            z.WZ = target;
            if (condition<Y>(z)) {
                x.spend(7);
                call(x, target);
            }
        } else if constexpr (Z == 5) {
            if constexpr (Q == 0)
                push16(z, pair_af<P>(z));
            else if constexpr (P == 0)
                call(x, fetch16(x));
            else if constexpr (P == 1)
                run_page(x, z80_step_dd<C>);
            else if constexpr (P == 2)
                run_page(x, z80_step_ed<C>);
            else
                run_page(x, z80_step_fd<C>);
        } else if constexpr (Z == 6) {
            alu_op<Y>(z, fetch8(x));
        } else { // RST
            call(x, uint16_t(Y * 8));
        }
    }

    if constexpr (base_sets_flags(Op))
        z.flags_clock = x.clock;
}

} // namespace z80_ops
