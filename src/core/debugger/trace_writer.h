// A trace of the instructions run, written to a file a line each (debugger/trace_line.h), for
// a number of instructions or until it is stopped. The file is written under a temporary name
// beside it and takes its name only when the trace ends, so that a trace cut short or failed
// leaves an earlier file of that name whole.
//
// It is told after each instruction (the machine's instruction watch), which is where a run
// of one instruction may hold more: the instruction after an EI runs with it, and a maskable
// interrupt accepted between two instructions shows as a line "INT -> 0038" before the first
// instruction of its routine.
//
// Functions: trace_start, trace_step, trace_stop.
//
//   TraceWriter t;
//   trace_start(t, "run.trace", 1000, cpu, &symbols, machine.cycle_clock, machine.irq_count);
//   ... after each instruction:
//   if (!trace_step(t, cpu, &symbols, machine.cycle_clock, machine.irq_count)) stop tracing;
//   bool ok = trace_stop(t);             // false: Msg trace_cannot_write, nothing renamed
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/machine.h"

struct SymbolTable;

struct TraceWriter {
    FILE* file = nullptr;      // the temporary file while a trace runs
    std::string path;          // the name it takes at the end
    std::string temporary;     // its name meanwhile
    std::string pending;       // the line of the instruction about to run, without its cycles
    Vg5000Cpu before{};        // the processor as that instruction found it
    int64_t pending_clock = 0; // the cycle clock then
    uint32_t pending_irqs = 0; // the interrupts requested so far then
    int64_t lines_left = 0;    // instruction lines still to write; < 0: no limit
    bool failed = false;       // a write failed: the trace is dropped at the end
};

// Opens the temporary file and takes the line of the instruction at PC; count <= 0 traces
// until trace_stop. False (nothing opened) when the file cannot be created.
bool trace_start(TraceWriter& trace, const std::string& path, int64_t count, const Vg5000Cpu& z,
                 const SymbolTable* symbols, int64_t clock, uint32_t irqs);
// After an instruction: its line is written with the cycles since the last call, and the
// next one's line taken (irqs: the count of maskable interrupt requests, which tells an
// interrupt taken in between). False once count instruction lines are written or a write
// failed: the caller stops telling it.
bool trace_step(TraceWriter& trace, const Vg5000Cpu& z, const SymbolTable* symbols, int64_t clock,
                uint32_t irqs);
// Closes the file and gives it its name; false (the temporary file removed, an earlier file
// of that name kept) when a write failed. Nothing happens when no trace runs.
bool trace_stop(TraceWriter& trace);
