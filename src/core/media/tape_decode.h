// The headers of a sound tape, read from its two-level signal without the ROM: enough to tell
// what each recording is (BASIC or machine code, where it loads) and where it begins before the
// ROM itself reads it. The ROM writes a byte as a long start pulse, eight bits from bit 0 (a 0
// one long pulse, a 1 two short ones) and two 1 stop bits, after a leader of short pulses. The
// reader measures pulses from one edge to the next edge of the same direction, learns the
// short pulse's length from each leader (so the speed, 1,200 or 2,400 baud or a tape played a
// little fast, does not matter) and takes both polarities, keeping the one that finds more
// leaders followed by the ten lead-in bytes of a header.
//
// Functions: signal_headers, signal_header_baud.
//
//   for (const SignalHeader& h : signal_headers(wav_tape.signal, 32))
//       if (h.bytes.size() == 32) ...   // lead-in and header of a recording at h.time
//   const std::vector<SignalHeader> first = signal_headers(wav_tape.signal, 32, 1);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/tape_signal.h"

// A header found in the signal.
struct SignalHeader {
    int64_t time;               // where its leader begins, 1/256 sample
    double short_pulse;         // the leader's pulse length, 1/256 sample
    std::vector<uint8_t> bytes; // its ten lead-in bytes (0xD3), then the header, up to count
};

// The headers on the signal in tape order, at most `most`: each found at a leader followed by
// the ten lead-in bytes of a header (0xD3), with up to `count` bytes from those on (fewer where
// the recording is cut). None where the signal holds no such recording (noise, nothing
// recorded, bytes without a header).
std::vector<SignalHeader> signal_headers(const TapeSignal& s, size_t count, size_t most = SIZE_MAX);
// The speed of the recording that begins with `h`, in baud as the ROM names its two speeds
// (1,200 and 2,400), from its leader's pulse length; a tape played fast reads faster.
int32_t signal_header_baud(const TapeSignal& s, const SignalHeader& h);
