// What to type so that the first recording on a freshly mounted tape is loaded and started:
// "CLOAD" then "RUN" for a BASIC program (file type byte ' '), "CLOADM" then "CALL" its load
// address for anything else. The desktop program types it when a tape is opened with --run. A
// sound tape's first header is read from its signal (media/tape_decode.h).
//
// Functions: tape_autorun_text.
//
//   const std::string keys = tape_autorun_text();   // "CLOAD\rRUN\r"
//   key_sim_from_text(bytes of keys, size);
#pragma once

#include <string>

constexpr int kTapeTypeBasic = 0x20; // file type byte of a BASIC program

// The lines for the first recording from the start of the mounted tape (a K7 or a sound tape),
// each ended by a carriage return; empty when no tape is mounted or no recording is found on it.
std::string tape_autorun_text();
