// A sound tape read into a K7 through the ROM's own routines: the machine starts afresh with the
// recording in the tape unit, a small driver in RAM calls the ROM's lead-in search and its
// read-byte routine on the played-back signal, and each byte it reads is collected. After a
// pause without bytes (the gap between two blocks) the driver searches for the next lead-in,
// as CLOAD does before each block.
//
// Functions: wav_to_k7.
//
//   std::vector<uint8_t> k7;
//   int32_t r = wav_to_k7(m, "x.wav", k7, nullptr);   // a BASIC ROM loaded; 0 when read
//   file_replace("x.k7", ...);
#pragma once

#include <cstdint>
#include <vector>

struct Vg5000;

// Called now and then during wav_to_k7 with the tape's position and length in seconds.
using ConvertProgress = void (*)(double seconds, double length);

// Plays the sound file `path` to its end into m's ROM reading routines (hard reset first:
// m's state is lost) and appends every byte read to `k7`. Returns 0, or the message
// number of the refusal of the file (sound_file_read's). `resyncs` (may be null) counts the
// lead-in searches after a byte the ROM could not read.
int32_t wav_to_k7(Vg5000& m, const char* path, std::vector<uint8_t>& k7, ConvertProgress progress,
                  int* resyncs = nullptr);
