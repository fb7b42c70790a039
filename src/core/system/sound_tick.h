// The refill of the sound ring (devices/sound_out.h) that paces the emulation: the machine
// runs only to fill a buffer the audio device has finished.
//
// Functions: sound_tick.
//
//   sound_init(m.sound_out, true);    // the device opened: it drives the pacing
//   sound_tick(m);                    // every timer tick: refill at most one buffer
//   // paused: silence, the screen presented on the first buffer and then every 11th
#pragma once

struct Vg5000;

// Refills at most one free buffer of m's ring, running the machine sample by sample (or silence
// while paused, presenting the screen on the first paused buffer and then every 11th).
void sound_tick(Vg5000& m);
