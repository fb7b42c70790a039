// Emulated time: run_cycles runs the processor for n cycles, then advances the periodic
// counters (EF9345 busy countdown, maskable interrupt, row rendering with a presentation after
// each frame, blink flip-flop). RunState says whether the front end runs the machine at all.
//
// Functions: run_cycles, set_pause.
//
//   run_cycles(181);     // one audio sample's worth at 4000 kHz
//   set_pause(1);        // no effect while the debugger is open
//   if (!run_state.paused) ...
#pragma once

#include <cstdint>

struct RunState {
    int32_t paused;          // 1 while the machine is paused; only set_pause writes it
    int32_t key_sim_state;   // keyboard simulation: 0 none, 1 text remains, 2 a step is running
    int32_t debugger_open;   // 1 while the debugger window is open (set_pause changes nothing then)
};

extern RunState run_state;

// Runs n cycles of emulated time; returns 0.
int32_t run_cycles(int32_t n);
// on == 1 pauses, anything else runs; ignored while the debugger is open.
void set_pause(int32_t on);
