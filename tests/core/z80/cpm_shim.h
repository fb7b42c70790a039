// A minimal CP/M-80 machine for running processor exercisers: a flat 64 KB memory, no ports,
// a BDOS at 0x0005 that prints characters (C = 2) and '$'-terminated strings (C = 9), and an
// end when the program jumps to 0x0000. The BDOS and the end are trap instructions (ED FE),
// so the processor loop runs with no per-instruction test.
//
// Types and functions: CpmCpu (the processor on the shim's bus), cpm_load, cpm_run.
//
//   std::string error;
//   if (!cpm_load(z, "zexdoc.com", error)) { puts(error.c_str()); return 1; }
//   cpm_run(z, UINT64_MAX);                 // until the program ends; output in cpm.output
#pragma once

#include <cstdint>
#include <string>

#include "z80/z80.h"

struct CpmShim {
    uint8_t memory[65536]; // the whole address space, RAM everywhere
    bool finished;         // the program has jumped to 0x0000
    bool echo;             // copy the program's output to stdout as it comes
    std::string output;    // everything the program printed
};

extern CpmShim cpm;

// The processor on the shim's bus: memory read and written in line, ports reading 0xFF.
struct CpmCpu : Z80Cpu {
    static uint8_t read(const CpmCpu&, uint16_t address) { return cpm.memory[address]; }
    static void write(CpmCpu&, uint16_t address, uint8_t value) { cpm.memory[address] = value; }
    static uint8_t in(CpmCpu&, uint16_t) { return 0xFF; }
    static void out(CpmCpu&, uint16_t, uint8_t) {}
    static void trap(CpmCpu& z); // the BDOS and the end
};

// Reads a .com file to 0x0100, lays out the page zero and the BDOS, resets the processor
// and points it at 0x0100. On failure leaves a message in error and returns false.
bool cpm_load(CpmCpu& z, const char* path, std::string& error);

// Runs until the program ends or about max_cycles have run; returns the cycles run.
uint64_t cpm_run(CpmCpu& z, uint64_t max_cycles);
