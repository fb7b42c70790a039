// The processor's power-on state.
#include "z80/base_ops.h"
#include "z80/z80.h"

using namespace z80_ops;

// Assigns field by field rather than clearing the record, because SP, ld_air_mark and
// pending_vector start at values other than zero, while auto_clear and a derived record's own
// fields stay untouched.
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
    z.flags_clock = 0;
    z.cycles = 0;
    z.ei_saved_cycles = 0;
    z.ld_air_mark = NO_MARK;
    z.pending_vector = Z80_NO_VECTOR;
    z.stepping = false;
    z.delayed_request = false;
    z.delayed_vector = 0;
}
