// The first bytes of a sound tape, read from its two-level signal without the ROM: enough to
// tell what its first recording is (BASIC or machine code, and where it loads) before the ROM
// itself reads it. The ROM writes a byte as a long start pulse, eight bits from bit 0 (a 0 one
// long pulse, a 1 two short ones) and two 1 stop bits, after a leader of short pulses. The
// reader measures pulses from one edge to the next edge of the same direction, learns the
// short pulse's length from the leader (so the speed, 1,200 or 2,400 baud or a tape played a
// little fast, does not matter) and takes both polarities, keeping the one whose bytes begin
// with the ten lead-in bytes of a header.
//
// Functions: signal_first_bytes.
//
//   const std::vector<uint8_t> bytes = signal_first_bytes(wav_tape.signal, 32);
//   if (bytes.size() == 32) ...           // lead-in and header of the first recording
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/tape_signal.h"

// Up to `count` bytes from the first leader on that is followed by the ten lead-in bytes of a
// header (0xD3), those bytes first; fewer, or none, where the signal is not such a recording
// (noise, a cut tape, nothing recorded).
std::vector<uint8_t> signal_first_bytes(const TapeSignal& s, size_t count);
