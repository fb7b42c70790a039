// Z80 unprefixed instructions: one handler per opcode, specialised at compile time from the
// opcode's fields, acting on a working state that keeps PC and the budget in locals. Used by
// the execution loop and by the index pages for the opcodes they run unchanged.
//
// Types and functions: Exec, base_op<opcode>, fetch8, fetch16.
//
//   Exec x{z, z.PC, z.cycles};
//   base_op<0x3E>(x);                 // LD A,n: reads n at x.pc
//   z.PC = x.pc; z.cycles = x.cycles;
#pragma once

#include <cstdint>
#include <utility>

#include "z80/ops.h"

namespace z80_ops {

// Working state of the loop: the record, with PC and the budget held apart so that the
// compiler can keep them in registers (memory writes cannot alias them). An Exec never
// leaves the function that made it; every call out (prefixed page, trap, interrupt) first
// copies PC and the budget back into the record.
struct Exec {
    Z80Cpu& z;       // the processor; PC and cycles in it are stale while an Exec is live
    uint16_t pc;     // current program counter
    int32_t cycles;  // budget left
};

inline uint8_t fetch8(Exec& x)
{
    return mem_read(x.pc++);
}

inline uint16_t fetch16(Exec& x)
{
    const uint8_t lo = fetch8(x);
    return uint16_t(lo | fetch8(x) << 8);
}

inline void store_state(Exec& x)
{
    x.z.PC = x.pc;
    x.z.cycles = x.cycles;
}

inline void load_state(Exec& x)
{
    x.pc = x.z.PC;
    x.cycles = x.z.cycles;
}

// Runs one prefixed page with the record up to date.
inline void run_page(Exec& x, void (*page)(Z80Cpu&))
{
    store_state(x);
    page(x.z);
    load_state(x);
}

inline void jump_relative(Exec& x, uint8_t displacement)
{
    x.pc = uint16_t(x.pc + int8_t(displacement));
}

inline void call(Exec& x, uint16_t target)
{
    push16(x.z, x.pc);
    x.pc = target;
}

inline void halt(Exec& x)
{
    x.pc = uint16_t(x.pc - 1);  // stay on the 0x76 byte until an interrupt request
    x.z.iff |= HALTED;
    x.z.ei_saved_cycles = 0;
    x.cycles = 0;
}

inline void enable_interrupts(Exec& x)
{
    Z80Cpu& z = x.z;
    if (z.iff & (IFF1 | EI_PENDING))
        return;
    // IFF1 is set by the loop once the next instruction is done; until then the budget is
    // parked in ei_saved_cycles and the loop runs on a budget of 1.
    z.iff |= IFF2 | EI_PENDING;
    z.ei_saved_cycles = x.cycles;
    x.cycles = 1;
}

inline void disable_interrupts(Exec& x)
{
    Z80Cpu& z = x.z;
    if (z.iff & EI_PENDING)
        x.cycles += z.ei_saved_cycles - 1;
    z.iff &= uint8_t(~(IFF1 | IFF2 | EI_PENDING));
}

// The accumulator group at 0x07-0x3F: RLCA RRCA RLA RRA DAA CPL SCF CCF.
template <int Y>
inline void accumulator_op(Z80Cpu& z)
{
    const uint8_t a = z.A;
    if constexpr (Y == 0) {
        z.A = uint8_t(a << 1 | a >> 7);
        z.F = uint8_t((z.F & KEEP_SZ53P) | (a >> 7));
    } else if constexpr (Y == 1) {
        z.A = uint8_t(a >> 1 | a << 7);
        z.F = uint8_t((z.F & KEEP_SZ53P) | (a & FC));
    } else if constexpr (Y == 2) {
        z.A = uint8_t(a << 1 | (z.F & FC));
        z.F = uint8_t((z.F & KEEP_SZ53P) | (a >> 7));
    } else if constexpr (Y == 3) {
        z.A = uint8_t(a >> 1 | (z.F & FC) << 7);
        z.F = uint8_t((z.F & KEEP_SZ53P) | (a & FC));
    } else if constexpr (Y == 4) {
        z.AF = daa_results[a | (z.F & FC) << 8 | (z.F & FH) << 5 | (z.F & FN) << 9];
    } else if constexpr (Y == 5) {
        z.A = uint8_t(a ^ 0xFF);
        z.F |= FH | FN;
    } else if constexpr (Y == 6) {
        z.F = uint8_t((z.F & KEEP_SZ53P) | FC);
    } else {
        z.F = uint8_t((z.F & KEEP_SZ53P) | (z.F & FC) << 4 | ((z.F & FC) ^ FC));
    }
}

template <unsigned Op>
inline void base_op(Exec& x)
{
    constexpr int X = Op >> 6, Y = (Op >> 3) & 7, Z = Op & 7, P = Y >> 1, Q = Y & 1;
    Z80Cpu& z = x.z;

    if constexpr (X == 0) {
        if constexpr (Z == 0) {
            if constexpr (Y == 0) {
                // NOP
            } else if constexpr (Y == 1) {
                std::swap(z.AF, z.AF_alt);
            } else if constexpr (Y == 2) {  // DJNZ
                const uint8_t d = fetch8(x);
                if (--z.B != 0) {
                    x.cycles -= 5;
                    jump_relative(x, d);
                }
            } else if constexpr (Y == 3) {  // JR e
                jump_relative(x, fetch8(x));
            } else {                        // JR cc,e
                const uint8_t d = fetch8(x);
                if (condition<Y - 4>(z)) {
                    x.cycles -= 5;
                    jump_relative(x, d);
                }
            }
        } else if constexpr (Z == 1) {
            if constexpr (Q == 0)
                pair_sp<P>(z) = fetch16(x);
            else
                z.HL = add16(z, z.HL, pair_sp<P>(z));
        } else if constexpr (Z == 2) {
            if constexpr (Op == 0x02) mem_write(z.BC, z.A);
            else if constexpr (Op == 0x12) mem_write(z.DE, z.A);
            else if constexpr (Op == 0x22) write16(fetch16(x), z.HL);
            else if constexpr (Op == 0x32) mem_write(fetch16(x), z.A);
            else if constexpr (Op == 0x0A) z.A = mem_read(z.BC);
            else if constexpr (Op == 0x1A) z.A = mem_read(z.DE);
            else if constexpr (Op == 0x2A) z.HL = read16(fetch16(x));
            else z.A = mem_read(fetch16(x));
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
            accumulator_op<Y>(z);
        }
    } else if constexpr (X == 1) {
        if constexpr (Op == 0x76)
            halt(x);
        else
            set_r<Y>(z, get_r<Z>(z));
    } else if constexpr (X == 2) {
        alu_op<Y>(z, get_r<Z>(z));
    } else {
        if constexpr (Z == 0) {  // RET cc
            if (condition<Y>(z)) {
                x.cycles -= 6;
                x.pc = pop16(z);
            }
        } else if constexpr (Z == 1) {
            if constexpr (Q == 0) pair_af<P>(z) = pop16(z);
            else if constexpr (P == 0) x.pc = pop16(z);  // RET
            else if constexpr (P == 1) {                 // EXX
                std::swap(z.BC, z.BC_alt);
                std::swap(z.DE, z.DE_alt);
                std::swap(z.HL, z.HL_alt);
            } else if constexpr (P == 2) x.pc = z.HL;    // JP (HL)
            else z.SP = z.HL;                            // LD SP,HL
        } else if constexpr (Z == 2) {  // JP cc,nn
            const uint16_t target = fetch16(x);
            if (condition<Y>(z))
                x.pc = target;
        } else if constexpr (Z == 3) {
            if constexpr (Y == 0) {
                x.pc = fetch16(x);
            } else if constexpr (Y == 1) {
                run_page(x, z80_step_cb);
            } else if constexpr (Y == 2) {  // OUT (n),A
                const uint8_t n = fetch8(x);
                port_out(uint16_t(z.A << 8 | n), z.A);
            } else if constexpr (Y == 3) {  // IN A,(n)
                const uint8_t n = fetch8(x);
                z.A = port_in(uint16_t(z.A << 8 | n));
            } else if constexpr (Y == 4) {  // EX (SP),HL
                const uint8_t lo = mem_read(z.SP);
                mem_write(z.SP, z.L);
                const uint16_t high_address = uint16_t(z.SP + 1);
                const uint8_t hi = mem_read(high_address);
                mem_write(high_address, z.H);
                z.HL = uint16_t(hi << 8 | lo);
            } else if constexpr (Y == 5) {
                std::swap(z.DE, z.HL);
            } else if constexpr (Y == 6) {
                disable_interrupts(x);
            } else {
                enable_interrupts(x);
            }
        } else if constexpr (Z == 4) {  // CALL cc,nn
            const uint16_t target = fetch16(x);
            if (condition<Y>(z)) {
                x.cycles -= 7;
                call(x, target);
            }
        } else if constexpr (Z == 5) {
            if constexpr (Q == 0) push16(z, pair_af<P>(z));
            else if constexpr (P == 0) call(x, fetch16(x));
            else if constexpr (P == 1) run_page(x, z80_step_dd);
            else if constexpr (P == 2) run_page(x, z80_step_ed);
            else run_page(x, z80_step_fd);
        } else if constexpr (Z == 6) {
            alu_op<Y>(z, fetch8(x));
        } else {  // RST
            call(x, uint16_t(Y * 8));
        }
    }
}

}  // namespace z80_ops
