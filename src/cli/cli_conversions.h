// tarvik-cli's conversions between K7 tapes and sound tapes, which replace the run:
// --k7-to-wav makes the K7's bytes into the sound the ROM writes, --wav-to-k7 plays a
// recording into the ROM's own reading routines and keeps the bytes they read.
//
// Functions: convert_k7_to_wav, convert_wav_to_k7, print_conversion_progress.
//
//   hard_reset();                                  // a BASIC ROM chosen
//   if (o.k7_to_wav[0] != nullptr) return convert_k7_to_wav(o);   // 0, or the program ends
#pragma once

#include "cli_arguments.h"
#include "system/vg5000.h"

// --k7-to-wav: writes o.k7_to_wav[1]; returns 0 (a failure ends the program with status 1).
int convert_k7_to_wav(Vg5000& m, const Options& o);
// --wav-to-k7: writes o.wav_to_k7[1]; returns 0 (a failure ends the program with status 1).
int convert_wav_to_k7(Vg5000& m, const Options& o);
// A line now and then on a long conversion (a sound tape read), as on a long run.
void print_conversion_progress(double seconds, double length);
