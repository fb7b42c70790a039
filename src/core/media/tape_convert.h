// A K7 made into sound. A K7 becomes the signal the ROM's writing routine puts on port
// 0xAF bit 0, to the processor cycle: a pulse is low for 14 L cycles and high for 14 H + 18,
// L and H the ROM's timing bytes for the speed, and the low part also holds the cycles the
// ROM's code spends between two pulses, which depend on the path it takes (within a byte, from
// one bit to the next, from byte to byte in each loop that writes a block). A byte is a start
// pulse, eight bits from bit 0 — a 0 one long pulse, a 1 two short ones — and two 1 stop bits.
// Before each block the motor's start-up delay, then a leader of short pulses: 4 x 256 x the
// leader byte before a recording's header, 256 x it before its data. (The way back, a sound
// tape into a K7, goes through the ROM: system/sound_to_k7.h.)
//
// Functions: k7_to_signal.
//
//   std::vector<uint8_t> bytes = read_k7();
//   TapeSignal s = k7_to_signal(bytes, kBaud1200);
//   sound_file_write("x.wav", s);
#pragma once

#include <cstdint>
#include <vector>

#include "media/tape_signal.h"

// The ROM's two speeds (the timing bytes it copies from 0x1E9D or 0x1EA2).
enum TapeBaud { kBaud1200 = 1, kBaud2400 = 2 };

// The signal of the K7 bytes as the ROM writes them at `baud`, at kSoundWriteRate, with the
// processor at 4 MHz.
TapeSignal k7_to_signal(const std::vector<uint8_t>& k7, TapeBaud baud);
