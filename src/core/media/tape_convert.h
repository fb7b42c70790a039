// K7 <-> sound conversions. A K7 becomes the signal the ROM's writing routine puts on port
// 0xAF bit 0, to the processor cycle: a pulse is low for 14 L cycles and high for 14 H + 18,
// L and H the ROM's timing bytes for the speed, and the low part also holds the cycles the
// ROM's code spends between two pulses, which depend on the path it takes (within a byte, from
// one bit to the next, from byte to byte in each loop that writes a block). A byte is a start
// pulse, eight bits from bit 0 — a 0 one long pulse, a 1 two short ones — and two 1 stop bits.
// Before each block the motor's start-up delay, then a leader of short pulses: 4 x 256 x the
// leader byte before a recording's header, 256 x it before its data. A sound tape becomes a K7
// through the ROM's own routines: a small driver in RAM calls the ROM's lead-in search and
// read-byte routine on the played-back signal and collects the bytes.
//
// Functions: k7_to_signal, wav_to_k7.
//
//   TapeSignal s = k7_to_signal(bytes, kBaud1200);   // then sound_file_write("x.wav", s)
//   std::vector<uint8_t> k7;
//   int32_t r = wav_to_k7("x.wav", k7, nullptr);      // needs a BASIC ROM loaded
#pragma once

#include <cstdint>
#include <vector>

#include "media/tape_signal.h"

// The ROM's two speeds (the timing bytes it copies from 0x1E9D or 0x1EA2).
enum TapeBaud { kBaud1200 = 1, kBaud2400 = 2 };

// The signal of the K7 bytes as the ROM writes them at `baud`, at kSoundWriteRate, with the
// processor at 4 MHz.
TapeSignal k7_to_signal(const std::vector<uint8_t>& k7, TapeBaud baud);

// Called now and then during wav_to_k7 with the tape's position and length in seconds.
using ConvertProgress = void (*)(double seconds, double length);

// Plays the sound file `path` to its end into the ROM's reading routines (hard reset first:
// the machine's state is lost) and appends every byte read to `k7`. Returns 0, or the message
// number of the refusal of the file (sound_file_read's). `resyncs` (may be null) counts the
// lead-in searches after a byte the ROM could not read.
int32_t wav_to_k7(const char* path, std::vector<uint8_t>& k7, ConvertProgress progress, int* resyncs = nullptr);
