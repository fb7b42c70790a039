// The I/O port map: only the low byte of the port address is decoded. Every output is kept in
// its latch; the printer, the EF9345 and the sound output act on theirs. Inputs read the
// keyboard rows, the joysticks, the EF9345 and the cassette input (0xAF bit 7); every other
// port reads 0x00.
//
// Functions: port_in, port_out (the processor's port callbacks, through vg5000.cpp).
//
//   port_out(m, 0xAF, 0x08);           // the beeper's level goes to 1
//   uint8_t row = port_in(m, 0x80);    // keyboard row 0, 0 bits for keys down
//   port_out(m, 0x8F, 0x20);           // EF9345 register for the next 0xCF access
#pragma once

#include <cstdint>

struct Vg5000;

// IN from `port` (BC, or A * 256 + n) of the machine `m`.
uint8_t port_in(Vg5000& m, uint16_t port);
// OUT of `value` to `port` of the machine `m`.
void port_out(Vg5000& m, uint16_t port, uint8_t value);
