// Z80 execution loop: runs whole instructions against the cycle budget, counts the opcode
// fetches in R, ends the one-instruction delay of EI, and puts the processor in its power-on
// state.
#include "z80/base_ops.h"
#include "z80/dispatch.h"
#include "z80/z80.h"

using namespace z80_ops;

namespace {

// What one pass of the loop adds to the clock: one fetch, less the opcode's cycles.
constexpr std::array<int64_t, 256> make_fetch_step()
{
    std::array<int64_t, 256> t{};
    for (int op = 0; op < 256; ++op)
        t[op] = ONE_FETCH - timing_base[op];
    return t;
}

constexpr std::array<int64_t, 256> fetch_step = make_fetch_step();

} // namespace

void z80_reset(Z80Cpu& z)
{
    z.AF = z.BC = z.DE = z.HL = 0;
    z.AF_alt = z.BC_alt = z.DE_alt = z.HL_alt = 0;
    z.IX = z.IY = 0;
    z.PC = 0x0000;
    z.SP = 0xF000;
    z.I = 0;
    z.R = 0;
    z.iff = 0;
    z.WZ = 0;
    z.Q = 0;
    z.r_base = 0;
    z.fetches = 0;
    z.flags_pc = 0;
    z.cycles = 0;
    z.ei_saved_cycles = 0;
    z.ld_air_mark = NO_MARK;
    z.pending_vector = Z80_NO_VECTOR;
}

namespace {

// The loop proper: whole instructions until the budget is spent, PC, cycles and fetches
// taken from the record and put back. Kept out of line so that the compiler gives its
// registers to the dispatch alone, not to the rarer work around it.
[[gnu::noinline]] void run_instructions(Z80Cpu& z)
{
    Exec x{z};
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

} // namespace

int32_t z80_execute(Z80Cpu& z, int32_t budget)
{
    z.cycles = budget;
    if (budget <= 0)
        return budget;
    // Every instruction costs at least 4 cycles, so within one call the budget goes down
    // strictly and the value it had right after an LD A,I or LD A,R tells whether that was
    // the last instruction (z80_interrupt needs to know).
    z.ld_air_mark = NO_MARK;
    enter_execution(z);
    for (;;) {
        run_instructions(z);
        if (!(z.iff & EI_PENDING))
            break;
        // The instruction after EI is done: interrupts are accepted from here on, and the
        // budget parked by EI comes back (less the 1 the delay ran on).
        z.iff = uint8_t((z.iff & ~EI_PENDING) | IFF1);
        const bool after_ld_air = z.ld_air_mark == z.cycles;
        z.cycles += z.ei_saved_cycles - 1;
        z.ld_air_mark = after_ld_air ? z.cycles : NO_MARK;
        if (z.pending_vector != Z80_NO_VECTOR && z.pending_vector != 0xFFFE) {
            leave_execution(z);
            z80_interrupt(z, z.pending_vector);
            enter_execution(z);
            z.ld_air_mark = NO_MARK;
        }
    }
    leave_execution(z);
    return z.cycles;
}
