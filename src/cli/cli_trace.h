// tarvik-cli's trace: with --trace FILE every instruction the machine runs after the set-up
// (the BASIC listing entered, the text typed, the timed run) is written to FILE, a line each
// with its cycles, for --trace-count N instructions or to the end of the run; --symbols FILE
// names the addresses after a program's labels. The lines go through the machine's
// instruction watch, so the run keeps its course.
//
// Functions: trace_begin, trace_end.
//
//   trace_begin(o);              // after the set-up; a symbol file or trace that cannot be used
//                                // ends the program
//   if (!trace_end(o)) status = 1;   // said on the error output
#pragma once

#include "cli_arguments.h"
#include "system/vg5000.h"

// Loads --symbols and starts the trace of --trace, when asked for.
void trace_begin(Vg5000& m, const Options& o);
// Ends the trace and gives the file its name; false (said) when it could not be written.
bool trace_end(Vg5000& m, const Options& o);
