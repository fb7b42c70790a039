// The line a trace writes for each instruction run, and the registers' text it and the
// breakpoints' log lines share:
//   "5002  CD 09 50     CALL sub1             AF=0344 BC=0000 DE=0000 HL=0000 IX=0000
//    IY=0000 SP=EFFE  17" (one line): address, bytes, disassembly with labels, the registers
// before the instruction runs and the cycles it took.
//
// Functions: trace_registers_text, trace_line, trace_line_cycles.
//
//   std::string line = trace_line(cpu, &symbols);      // before the instruction runs
//   int32_t cycles = run_one_instruction();
//   trace_line_cycles(line, cycles);                    // then written out with a '\n'
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"

struct SymbolTable;

// Width of the bytes column and of the disassembly column of a trace line.
inline constexpr int32_t kTraceBytesWidth = 13;
inline constexpr int32_t kTraceDisassemblyWidth = 22;

// "AF=0344 BC=0000 DE=0000 HL=0000 IX=0000 IY=0000 SP=EFFE" (upper-case hexadecimal).
std::string trace_registers_text(const Z80Cpu& z);
// The line of the instruction at PC, without its cycles.
std::string trace_line(const Vg5000Cpu& z, const SymbolTable* symbols);
// Appends two spaces and the cycles in decimal.
void trace_line_cycles(std::string& line, int32_t cycles);
