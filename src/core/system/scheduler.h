// Emulated time: run_cycles runs a machine's processor for n cycles, then advances the
// periodic counters (EF9345 busy countdown, maskable interrupt, row rendering with a
// presentation after each frame, blink flip-flop). RunState (machine/run_state.h) says whether
// the front end runs the machine at all, and holds what changes it from outside a call.
//
// Functions: run_cycles.
//
//   run_cycles(m, 181);                  // one audio sample's worth at 4000 kHz
//   run_cycles(m, m.machine.line_period); // one row step
//   if (!m.run_state.paused) ...
#pragma once

#include <cstdint>

#include "machine/run_state.h"
#include "system/vg5000.h"

// Runs n cycles of emulated time on `m`. The counters advance by exactly n, whatever the
// last instruction overran; each event fires at most once per call. n <= 0 does nothing.
// Machine.cycle_clock counts the cycles the processor ran, instruction by instruction while
// Machine.instruction_steps is set or m.instruction_watch is.
// After a call cut short under RunState.finish_cut_calls, the call runs on as its rest: the
// counters advance by the cut call's cycles and n together at its end.
// Callers pass the cycles of one audio sample or 1: a step longer than the row period would
// let the counters run ahead of their events. Returns the cycles this call ran: n, or fewer
// when the instruction watch ended the call early.
int32_t run_cycles(Vg5000& m, int32_t n);
