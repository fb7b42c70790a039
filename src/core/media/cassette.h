// The cassette line: the recorder's motor relay and data lines as the processor sees them on
// port 0xAF. Writing bit 1 of the port switches the motor, bit 0 is the data the ROM writes;
// reading gives the played-back signal in bit 7 (the port's side, which a sound tape records
// and plays on: system/cassette_port.h).
//
// Functions: cassette_follow_motor.
//
//   m.cassette.motor = true;                                   // the port closed the relay
//   cassette_follow_motor(m.machine, m.cassette, m.wav_tape);  // a sound tape: step by step
//   bool busy = m.machine.instruction_steps != 0;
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

struct Machine;
struct WavTape;

// Machine.instruction_steps follows the line: true while the sound tape `wav_tape` is mounted and
// the motor runs (called when either changes).
void cassette_follow_motor(Machine& machine, const CassetteLine& cassette, const WavTape& wav_tape);
