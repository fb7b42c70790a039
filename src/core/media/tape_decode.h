// The first bytes of a sound tape, read from its two-level signal without the ROM: enough to
// tell what its first recording is (BASIC or machine code, and where it loads) before the ROM
// itself reads it. The ROM writes a byte as a long start pulse, eight bits from bit 0 (a 0 one
// long pulse, a 1 two short ones) and two 1 stop bits, after a leader of short pulses. The
// reader measures pulses from one edge to the next edge of the same direction, learns the
// short pulse's length from the leader (so the speed, 1,200 or 2,400 baud or a tape played a
// little fast, does not matter) and takes both polarities, keeping the one whose bytes begin
// with the ten lead-in bytes of a header.
//
// The same reader walks the whole signal for every header on it (signal_headers), each with the
// place its leader begins, from where the ROM finds that recording, and its speed.
//
// Functions: signal_first_bytes, signal_headers, signal_header_baud.
//
//   const std::vector<uint8_t> bytes = signal_first_bytes(wav_tape.signal, 32);
//   if (bytes.size() == 32) ...           // lead-in and header of the first recording
//   for (const SignalHeader& h : signal_headers(wav_tape.signal, 32)) ...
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

// Up to `count` bytes from the first leader on that is followed by the ten lead-in bytes of a
// header (0xD3), those bytes first; fewer, or none, where the signal is not such a recording
// (noise, a cut tape, nothing recorded).
std::vector<uint8_t> signal_first_bytes(const TapeSignal& s, size_t count);
// The headers on the signal in tape order, at most `most`, read with the polarity that finds
// most, each with up to `count` bytes as signal_first_bytes gives them.
std::vector<SignalHeader> signal_headers(const TapeSignal& s, size_t count, size_t most = SIZE_MAX);
// The speed of the recording that begins with `h`, in baud as the ROM names its two speeds
// (1,200 and 2,400), from its leader's pulse length; a tape played fast reads faster.
int32_t signal_header_baud(const TapeSignal& s, const SignalHeader& h);
