// Where the debugger's stepping commands stop, worked out from the processor before the run
// and checked after each instruction: step over (a CALL, RST, DJNZ, repeating block
// instruction or HALT runs whole), step out (to the return of the current routine), run to an
// address (the cursor); and the stopwatch, the cycles and emulated time since the last stop.
//
// Functions: step_over_goal, step_out_goal, run_to_goal, step_goal_reached, stopwatch_text.
//
//   StepGoal goal = step_over_goal(cpu);        // kind none: a single step does
//   uint16_t pc = cpu.PC; run_one_instruction();
//   if (step_goal_reached(goal, cpu, pc)) stop();
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"

enum class StepKind : uint8_t {
    none,   // nothing to run to: one instruction is the step
    over,   // to address with the stack back where it was (SP >= sp)
    out,    // to the first return that takes the stack above sp
    cursor, // to address
};

struct StepGoal {
    StepKind kind = StepKind::none;
    uint16_t address = 0; // where over and cursor stop
    uint16_t sp = 0;      // SP when the step began
};

// The address after the instruction at PC when it is one that step over runs whole (CALL,
// conditional CALL, RST, DJNZ, LDIR LDDR CPIR CPDR INIR INDR OTIR OTDR, HALT), else kind none.
StepGoal step_over_goal(const Vg5000Cpu& z);
// Out of the routine running now: the first RET, RETI or RETN (a conditional RET taken
// included) after which SP is above its value now.
StepGoal step_out_goal(const Vg5000Cpu& z);
// To address, wherever the stack is.
StepGoal run_to_goal(const Vg5000Cpu& z, uint16_t address);

// After an instruction that began at last_pc: whether the goal is reached with z as it is
// now (the opcode is read at last_pc).
bool step_goal_reached(const StepGoal& goal, const Vg5000Cpu& z, uint16_t last_pc);

// "1234 cycles, 308.5 µs" at cpu_khz (in the current language): the stopwatch's text.
std::string stopwatch_text(int64_t cycles, int32_t cpu_khz);
