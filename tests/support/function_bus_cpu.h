// A processor record for the processor's own tests: its bus is five free functions that the
// test program defines (flat memory, logged ports, a trap it counts), so that a test sees
// every access.
//
// Types: FunctionBusCpu.
//
//   uint8_t mem_read(uint16_t a) { return ram[a]; }   // and mem_write, port_in, port_out, rom_trap
//   FunctionBusCpu z{};
//   z80_execute(z, 100);
#pragma once

#include <cstdint>

#include "z80/processor.h"
#include "z80/z80.h"

// Defined by the test program.
uint8_t mem_read(uint16_t address);
void mem_write(uint16_t address, uint8_t value);
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void rom_trap(Z80Cpu& z);

struct FunctionBusCpu : Z80Cpu {
    static uint8_t read(const FunctionBusCpu&, uint16_t address) { return mem_read(address); }
    static void write(FunctionBusCpu&, uint16_t address, uint8_t value)
    {
        mem_write(address, value);
    }
    static uint8_t in(FunctionBusCpu&, uint16_t port) { return port_in(port); }
    static void out(FunctionBusCpu&, uint16_t port, uint8_t value) { port_out(port, value); }
    static void trap(FunctionBusCpu& z) { rom_trap(z); }
};
