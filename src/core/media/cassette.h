// The cassette line: the recorder's motor relay and data lines as the processor sees them on
// port 0xAF. Writing bit 1 of the port switches the motor, bit 0 is the data the ROM writes;
// reading gives the played-back signal in bit 7 (the port's side, which a sound tape records
// and plays on: system/cassette_port.h, at the cycle of each access).
//
// A record and the port's bits; no functions.
//
//   m.cassette.motor = (value & kCassetteMotor) != 0; // the port closed the relay
//   if (m.cassette.motor && m.wav_tape.mounted) ...   // a sound tape moves
//   uint8_t in = high ? kCassetteDataIn : 0;
#pragma once

#include <cstdint>

// Bits of port 0xAF.
constexpr uint8_t kCassetteDataOut = 0x01; // written: the data line to the recorder
constexpr uint8_t kCassetteMotor = 0x02;   // written: motor relay closed
constexpr uint8_t kCassetteDataIn = 0x80;  // read: the signal played back

struct CassetteLine {
    bool motor = false;  // the motor relay is closed (port 0xAF bit 1)
    bool output = false; // the data line, port 0xAF bit 0 (high: true)
};
