// The refill of the sound ring (devices/sound_out.h) that paces the emulation: the machine
// runs only to fill a buffer the audio device has finished.
//
// Functions: sound_tick, sound_level_change.
//
//   sound_init(m.sound_out, true);    // the device opened: it drives the pacing
//   sound_tick(m);                    // every timer tick: refill at most one buffer
//   // paused: silence, the screen presented on the first buffer and then every 11th
#pragma once

struct Vg5000;

// Refills at most one free buffer of m's ring, running the machine sample by sample (or silence
// while paused, presenting the screen on the first paused buffer and then every 11th).
// The machine runs the buffer's time in one stretch (its samples' cycles carrying their
// fraction, next_sample_cycles), the level's changes noted with their cycles; each sample is
// the level at the cycle the sample ends on.
void sound_tick(Vg5000& m);
// The one-bit sound level becomes `level` (a port access): noted with its cycle while a buffer
// is filled.
void sound_level_change(Vg5000& m, bool level);
