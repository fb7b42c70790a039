// The cassette line: the recorder's motor relay and data lines as the processor sees them on
// port 0xAF, in emulated time (Machine.cycle_clock). Writing bit 1 of the port switches the
// motor, bit 0 is the data the ROM writes; reading gives the played-back signal in bit 7. A
// sound tape (wav_tape.h) plays into the input and records the output while the motor runs; a
// K7 never comes here (its byte traps replace the ROM's bit routines).
//
// Functions: cassette_out, cassette_in, cassette_follow_motor, cassette_reset.
//
//   port_out(0xAF, 0x02);          // motor on: a mounted sound tape starts moving
//   uint8_t bit7 = cassette_in();  // 0x80 while the played-back signal is high
//   cassette_reset();              // the hard reset: motor off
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

extern CassetteLine& cassette;

// The processor wrote `value` on port 0xAF.
void cassette_out(uint8_t value);
// The byte the input bit gives on a read of port 0xAF: kCassetteDataIn or 0.
uint8_t cassette_in();
// Machine.instruction_steps follows the line: true while a sound tape is mounted and the motor
// runs (called when either changes).
void cassette_follow_motor();
// Motor off, data line low (the hard reset).
void cassette_reset();
