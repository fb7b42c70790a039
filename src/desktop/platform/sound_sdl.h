// The audio device of the desktop program (SDL): unsigned 8-bit mono at 22,050 Hz, fed from
// the sound ring on SDL's audio thread.
//
//   if (!sound_device_open()) { box; }   // the ring then paces itself from the clock
//   sound_device_mute(true);             // fast forward: nothing is played or queued
//   sound_device_close();
#pragma once

// Opens the device and starts it; false when no device could be opened.
bool sound_device_open();
void sound_device_close();
// on: the device stops playing (fast forward runs the machine without the sound ring);
// off: the ring starts again empty, the device (or the clock) pacing the machine from now on.
void sound_device_mute(bool on);
