// The audio device of the desktop program (SDL): unsigned 8-bit mono at 22,050 Hz, fed from
// a machine's sound ring on SDL's audio thread. One device per process; the ring it plays is
// the one given when it opens (the thread reaches nothing else).
//
//   if (!sound_device_open(m.sound_out)) { box; }   // the ring then paces itself from the clock
//   sound_device_mute(m.sound_out, true);           // fast forward: nothing played or queued
//   sound_device_close(m.sound_out);
#pragma once

struct SoundOut;

// Opens the device on `ring` and starts it; false when no device could be opened.
bool sound_device_open(SoundOut& ring);
// Closes the device; `ring` (the one it played) is paced by the clock from then on.
void sound_device_close(SoundOut& ring);
// on: the device stops playing (fast forward runs the machine without the sound ring);
// off: the ring starts again empty, the device (or the clock) pacing the machine from now on.
void sound_device_mute(SoundOut& ring, bool on);
