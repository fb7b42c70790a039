// A trace of the instructions run, written to a file a line each (debugger/trace_line.h), for
// a number of instructions or until it is stopped. The file is written under a temporary name
// beside it and takes its name only when the trace ends, so that a trace cut short or failed
// leaves an earlier file of that name whole.
//
// Functions: trace_start, trace_step, trace_stop.
//
//   TraceWriter t;
//   trace_start(t, "run.trace", 1000, cpu, &symbols, machine.cycle_clock);
//   ... after each instruction: if (!trace_step(t, cpu, &symbols, machine.cycle_clock)) stop;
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
    int64_t pending_clock = 0; // the cycle clock when that instruction began
    int64_t lines_left = 0;    // lines still to write; < 0: no limit
    bool failed = false;       // a write failed: the trace is dropped at the end
};

// Opens the temporary file and takes the line of the instruction at PC; count <= 0 traces
// until trace_stop. False (nothing opened) when the file cannot be created.
bool trace_start(TraceWriter& trace, const std::string& path, int64_t count, const Vg5000Cpu& z,
                 const SymbolTable* symbols, int64_t clock);
// After an instruction: its line is written with the cycles since the last call (an interrupt
// accepted after it counted in), and the next one's line taken. False once count lines are
// written or a write failed: the caller stops the trace.
bool trace_step(TraceWriter& trace, const Vg5000Cpu& z, const SymbolTable* symbols, int64_t clock);
// Closes the file and gives it its name; false (the temporary file removed, an earlier file
// of that name kept) when a write failed. Nothing happens when no trace runs.
bool trace_stop(TraceWriter& trace);
