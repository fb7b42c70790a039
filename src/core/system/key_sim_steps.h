// The typing engine's steps and windows (devices/key_sim.h holds its record, the text and the
// trap): a step runs the machine itself until it has typed a burst; a window is opened around
// code that runs the machine (a timer tick), the trap typing meanwhile. Both measure the
// ROM's waits in emulated time through RunState.typing_clock.
//
// Functions: key_sim_step, key_sim_begin, key_sim_end, key_sim_frame, key_sim_count.
//
//   while (m.run_state.key_sim_state == KeySimState::text_left) key_sim_step(m); // headless
//   key_sim_begin(m); sound_tick(m); key_sim_end(m);   // desktop: the tick runs the machine
//   while (m.run_state.key_sim_state == KeySimState::text_left) key_sim_frame(m); // fastest
//   // the typing ends itself at the end of the text, or when the ROM stops reading keys
#pragma once

#include <cstdint>

struct Vg5000;

// One burst of typing, the step running the machine itself: up to `burst` characters, ending
// after a carriage return, then the whole screen redrawn (unless KeySim.redraw is off).
void key_sim_step(Vg5000& m);
// Opens a typing window around code that runs the machine (a timer tick): state text_left ->
// window_open; the trap then types up to one character (burst 1) or any number, 0x47FE kept
// and set to 0 when it types the first.
// At the end of the text the typing ends here. Does nothing unless the state is text_left.
void key_sim_begin(Vg5000& m);
// Closes the window: 0x47FE given back, state window_open -> text_left, or none when the text
// ended or the wait bound was passed (warning Msg::typing_stopped posted then).
void key_sim_end(Vg5000& m);
// One window around a frame of emulated time run a row step at a time (run_cycles' longest
// step): the fastest way to type a whole text when nothing is shown meanwhile.
void key_sim_frame(Vg5000& m);
// Cycles run while a window is open (RunState.typing_clock, set while one is). While a
// sound tape moves (wav_tape_moving) the ROM reads or writes the tape for as long as it lasts,
// not the keyboard: that time does not count towards the typing's waits.
void key_sim_count(Vg5000& m, int32_t cycles);
