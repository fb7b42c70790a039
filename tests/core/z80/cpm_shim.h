// A minimal CP/M-80 machine for running processor exercisers: a flat 64 KB memory, no ports,
// a BDOS at 0x0005 that prints characters (C = 2) and '$'-terminated strings (C = 9), and an
// end when the program jumps to 0x0000. The BDOS and the end are trap instructions (ED FE),
// so the processor loop runs with no per-instruction test.
//
// Functions: cpm_load, cpm_run; it also defines the processor's five callbacks.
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

// Reads a .com file to 0x0100, lays out the page zero and the BDOS, resets the processor
// and points it at 0x0100. On failure leaves a message in error and returns false.
bool cpm_load(Z80Cpu& z, const char* path, std::string& error);

// Runs until the program ends or about max_cycles have run; returns the cycles run.
uint64_t cpm_run(Z80Cpu& z, uint64_t max_cycles);
