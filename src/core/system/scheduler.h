// Emulated time: run_cycles runs a machine's processor for n cycles and advances the periodic
// counters (EF9345 busy countdown, maskable interrupt, row rendering with a presentation after
// each frame, blink flip-flop, the cycle clock) by the cycles it really ran, interrupt
// acceptance included; each event fires after the instruction that reaches its period, so the
// machine's path does not depend on how its time is cut into calls. RunState (machine/run_state.h)
// says whether the front end runs the machine at all, and holds what changes it from outside a
// call.
//
// Functions: run_cycles, run_instruction, next_sample_cycles, run_sample.
//
//   run_sample(m);                       // one audio sample's worth (181 or 182 at 4000 kHz)
//   run_cycles(m, m.machine.line_period); // one row step
//   run_instruction(m);                   // the debugger's step
//   if (!m.run_state.paused) ...
#pragma once

#include <cstdint>

#include "machine/run_state.h"
#include "system/vg5000.h"

// Runs n cycles of emulated time on `m`: whole instructions until the cycles run since the
// first call reach the cycles asked in all. The last instruction's overrun is kept in
// Machine.overrun and taken off the next call's n, so that over any sequence of calls the
// processor runs the cycles asked, give or take the instruction in progress. Every instruction
// runs alone while m.instruction_watch is set. n <= 0 does
// nothing. Returns n, or the cycles run when the instruction watch ended the call early (no
// overrun is then carried).
int32_t run_cycles(Vg5000& m, int32_t n);
// Runs exactly one instruction (a halted processor: one of its NOPs), every counter advancing
// by its cycles: the debugger's and the typing engine's step. Returns its cycles, with an
// interrupt's acceptance that fell due. Machine.overrun is left as it is.
int32_t run_instruction(Vg5000& m);
// The cycles of the next audio sample at `cpu_khz`: cpu_khz * 1000 / kSoundRate, the remainder
// carried in Machine.sample_remainder, so that kSoundRate samples make cpu_khz * 1000 cycles.
int32_t next_sample_cycles(Machine& clock, int32_t cpu_khz);
// run_cycles of one audio sample at m.config.cpu_khz (next_sample_cycles).
int32_t run_sample(Vg5000& m);
