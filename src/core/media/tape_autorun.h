// What to type so that the first recording on a freshly mounted tape is loaded and started.
// CLOAD loads every kind of recording, machine code at the address its header names; then
// "RUN" starts a BASIC program and "CALL" that address starts machine code. A recording saved
// with a line number is started by the ROM itself once loaded (it RUNs that line), and a
// screen needs nothing more: for those CLOAD alone. The desktop program types it when a tape
// is opened with --run. A sound tape's first header is read from its signal.
//
// Functions: tape_autorun_text.
//
//   const std::string keys = tape_autorun_text(m.tape, m.wav_tape);   // "CLOAD\rRUN\r", ...
//   key_sim_from_text(bytes of keys, size);
#pragma once

#include <string>

struct TapeImage;
struct WavTape;

// The lines for the first recording from the start of the tape mounted in `tape` (a K7, or the
// sound tape `wav_tape`), each ended by a carriage return; empty when no tape is mounted or no
// recording is found on it.
std::string tape_autorun_text(const TapeImage& tape, const WavTape& wav_tape);
