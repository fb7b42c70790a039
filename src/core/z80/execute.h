// Z80 execution loop: runs whole instructions against the cycle budget, or exactly one, counts
// the opcode fetches in R and ends the one-instruction delay of EI (z80_execute<C>,
// z80_step<C>; included through z80/processor.h).
//
// Functions: z80_execute<C>, z80_step<C>.
//
//   int32_t left = z80_execute(z, 181);   // whole instructions until 181 cycles are spent
//   // left <= 0: the last instruction's overrun; z80_execute(z, 0) runs nothing
//   int32_t took = z80_step(z);           // one instruction, its cycles
#pragma once

#include "z80/base_ops.h"
#include "z80/dispatch.h"
#include "z80/z80.h"

namespace z80_ops {

// What one pass of the loop adds to the clock: one fetch, less the opcode's cycles.
constexpr std::array<int64_t, 256> make_fetch_step()
{
    std::array<int64_t, 256> t{};
    for (int op = 0; op < 256; ++op)
        t[op] = ONE_FETCH - timing_base[op];
    return t;
}

inline constexpr std::array<int64_t, 256> fetch_step = make_fetch_step();

// The loop proper: whole instructions until the budget is spent, PC, cycles and fetches
// taken from the record and put back. Kept out of line so that the compiler gives its
// registers to the dispatch alone, not to the rarer work around it.
template <class C>
[[gnu::noinline]] void run_instructions(C& z)
{
    Exec<C> x{z};
    while (x.cycles() > 0) {
        const uint8_t op = fetch8(x);
        x.clock += fetch_step[op];
        switch (op) {
#define Z80_BASE_CASE(n)                                                                           \
    case n:                                                                                        \
        base_op<n>(x);                                                                             \
        break;
            Z80_CASES_256(Z80_BASE_CASE)
#undef Z80_BASE_CASE
        }
    }
    store_state(x);
}

} // namespace z80_ops

template <class C>
int32_t z80_execute(C& z, int32_t budget)
{
    using namespace z80_ops;
    z.cycles = budget;
    if (budget <= 0)
        return budget;
    // Every instruction costs at least 4 cycles, so within one call the budget goes down
    // strictly and the value it had right after an LD A,I or LD A,R tells whether that was
    // the last instruction (z80_interrupt needs to know).
    z.ld_air_mark = NO_MARK;
    if (z.iff & EI_PENDING) {
        // A stepped EI's delay: the first instruction ends it, as if EI had run in this call.
        z.ei_saved_cycles = budget;
        z.cycles = 1;
    }
    enter_execution(z);
    for (;;) {
        run_instructions(z);
        if (!(z.iff & EI_PENDING) || z.stepping)
            break;
        // The instruction after EI is done: interrupts are accepted from here on, and the
        // budget parked by EI comes back (less the 1 the delay ran on).
        z.iff = uint8_t((z.iff & ~EI_PENDING) | IFF1);
        const bool after_ld_air = z.ld_air_mark == z.cycles;
        z.cycles += z.ei_saved_cycles - 1;
        z.ld_air_mark = after_ld_air ? z.cycles : NO_MARK;
        const uint16_t vector = z.delayed_request            ? z.delayed_vector
                                : z.pending_vector != 0xFFFE ? z.pending_vector
                                                             : Z80_NO_VECTOR;
        if (vector != Z80_NO_VECTOR) {
            leave_execution(z);
            z.cycles -= z80_interrupt(z, vector);
            enter_execution(z);
            z.ld_air_mark = NO_MARK;
        }
    }
    leave_execution(z);
    return z.cycles;
}

template <class C>
int32_t z80_step(C& z)
{
    // A budget of 1 ends the call after one instruction. Outside an EI delay, an EI must not
    // take the next instruction with it; inside one, the loop ends the delay as usual.
    z.stepping = !(z.iff & EI_PENDING);
    const int32_t left = z80_execute(z, 1);
    z.stepping = false;
    return 1 - left;
}
