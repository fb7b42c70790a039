// The cassette line on port 0xAF as the machine's processor drives it (media/cassette.h): the
// motor relay and the data line it writes, the played-back signal it reads, in emulated time
// (Machine.cycle_clock). A sound tape (media/wav_tape.h) plays into the input and records the
// output while the motor runs, which reaches the tape's records, the processor (only the
// ROM's tape routines record) and the front end; a K7 never comes here (its byte traps replace
// the ROM's bit routines).
//
// Functions: cassette_out, cassette_in, cassette_reset.
//
//   cassette_out(m, 0x02);           // motor on: a mounted sound tape starts moving
//   uint8_t bit7 = cassette_in(m);   // 0x80 while the played-back signal is high
//   cassette_reset(m);               // the hard reset: motor off
#pragma once

#include <cstdint>

struct Vg5000;

// The processor wrote `value` on port 0xAF. Recording starts at the first pulse the ROM's tape
// writing routines send with the motor running (on a tape that may be recorded on; else warning
// Msg::tape_write_protected or Msg::sound_not_recordable, once per run of the motor), and stops
// with the motor.
void cassette_out(Vg5000& m, uint8_t value);
// The byte the input bit gives on a read of port 0xAF: kCassetteDataIn or 0. The level also
// drives the sound output, so that a tape played at real speed is heard.
uint8_t cassette_in(Vg5000& m);
// Motor off, data line low (the hard reset).
void cassette_reset(Vg5000& m);
