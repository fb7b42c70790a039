// The debugger's commands, which stop, run and change the whole machine: the window's logic
// without the window. The debugger stops the emulated machine while open and runs it only
// itself, one instruction at a time (single step, step over CALL and HALT, run to a breakpoint,
// free run), patches bytes, fills 4 KB and loads binary files. Memory is reached only as the
// processor reads and writes it, so ROM and absent RAM cannot be changed.
//
// Every command takes the texts of the fields it reads and leaves what is to be shown in
// `m.debugger.view` (debugger/debugger.h), flagging which groups changed, then calls the
// front end's refresh(FrontEndView::debugger_window). The window copies the flagged groups into
// its widgets (selecting the first line of each rebuilt list), and runs a 100 ms timer calling
// debugger_timer_tick while `m.debugger.timer_running` is set.
//
// Functions: debugger_open, debugger_close, debugger_exec, debugger_timer_tick, debugger_stop,
// debugger_refresh, debugger_modify, debugger_load_binary, debugger_load_4k, debugger_step; the
// checked runs (debugger_step_into ... debugger_continue, debugger_run), the breakpoint list
// (debugger_set_breakpoints, debugger_breakpoint_*), the symbols (debugger_load_symbols), the
// memory views (debugger_memory_*) and the trace (debugger_trace_start, debugger_trace_stop).
//
//   debugger_open(m);                                 // pauses the machine, shows everything
//   debugger_exec(m, DEBUGGER_NEXT_LINE, "5003");     // steps over a CALL, or one instruction
//   debugger_close(m, "4000", "4000", "ff");          // keeps the field values, resumes
#pragma once

#include <cstdint>

struct Vg5000;
struct Vg5000Cpu;

// Opens the debugger: saves and sets the pause, selects Next step, shows everything and sets
// run_state.debugger_open. Returns 0 (and does nothing) when it is already open, else 1.
int32_t debugger_open(Vg5000& m);
// Closes it: keeps the three lower field values (the breakpoint field is not read), clears
// run_state.debugger_open, restores the pause and stops the timer. No effect when closed.
void debugger_close(Vg5000& m, const char* dump_address_text, const char* load_address_text,
                    const char* fill_byte_text);
// Exec: mode = the checked radio button (0-3; any other value does nothing), breakpoint = the
// field's value; then one step, or the run timer started.
void debugger_exec(Vg5000& m, int32_t mode, const char* breakpoint_text);
// One tick of the run timer: at most DEBUGGER_TICK_INSTRUCTIONS instructions, stopping after
// the one that reaches stop_address (modes other than Inactive); then the registers.
void debugger_timer_tick(Vg5000& m);
// Stop: stops the run timer and shows the code at PC.
void debugger_stop(Vg5000& m);
// Refresh: dump_address = the field's value; the lower group rebuilt.
void debugger_refresh(Vg5000& m, const char* dump_address_text);
// Modify: writes the value field at the address field through mem_write, then moves
// dump_address to the next byte and rebuilds the lower group.
void debugger_modify(Vg5000& m, const char* dump_address_text, const char* value_text);
// Load binary file: load_address = the field's value; then, unless path is null (the user
// cancelled the file choice), every byte of the file is written from load_address on,
// wrapping after 0xFFFF. Returns the number of bytes written, or -1 when the file cannot be
// read (memory unchanged, or 0 bytes for a cancel). The lists are not rebuilt.
int32_t debugger_load_binary(Vg5000& m, const char* load_address_text, const char* path);
// Load 4Kbytes: load_address and fill_byte from their fields, then 4096 bytes of fill_byte
// written from load_address on, wrapping after 0xFFFF. The lists are not rebuilt.
void debugger_load_4k(Vg5000& m, const char* load_address_text, const char* fill_byte_text);

// The checked runs: the machine runs in run_cycles calls of kDebuggerRunChunk cycles, one
// instruction at a time, checked after each against the breakpoint list (through the
// processor's checking bus while a watchpoint is set) and the run's goal. A stop ends the call
// there; every counter has advanced by the cycles run, so the machine's course is the one a
// free run takes, whatever the stops. Each stop shows why, the
// stopwatch (cycles since the run began), the last instructions run and the call stack
// (DEBUGGER_SHOWN_STOP), the code at PC and the picture.
//
// Step into: one instruction, at once. Step over: the CALL, RST, DJNZ, repeating block
// instruction or HALT at PC run whole (else step into). Step out: to the return of the
// routine. Run to: to the address typed (a number or a label; refused: view.run_to_error,
// nothing runs). Continue: until a breakpoint stops it or Stop. The last four start the run
// timer, whose ticks call debugger_run.
void debugger_step_into(Vg5000& m);
void debugger_step_over(Vg5000& m);
void debugger_step_out(Vg5000& m);
bool debugger_run_to(Vg5000& m, const char* address_text);
void debugger_continue(Vg5000& m);
// Runs the checked run in progress for at most `cycles` cycles; returns the cycles run. When
// it stops, timer_running is cleared. Does nothing unless a checked run is in progress.
int64_t debugger_run(Vg5000& m, int64_t cycles);
// Replaces the breakpoint list with the lines of text (debugger/breakpoints.h), its labels
// from the symbols loaded. Refused (list unchanged, view.breakpoints_error says why): false.
bool debugger_set_breakpoints(Vg5000& m, const char* text);
// Loads the symbol file at path, replacing the labels (refused: view.symbols_error, the
// labels unchanged).
bool debugger_load_symbols(Vg5000& m, const char* path);

// The breakpoint list a line at a time, each line in its text form (debugger/breakpoints.h):
// add one at the end, replace or remove the one at index, turn it on or off. A line that does
// not read is refused: the list is unchanged and view.breakpoints_error says why (cleared by
// the next change made). False when refused or index is outside the list.
bool debugger_breakpoint_add(Vg5000& m, const char* line);
bool debugger_breakpoint_replace(Vg5000& m, int32_t index, const char* line);
bool debugger_breakpoint_remove(Vg5000& m, int32_t index);
bool debugger_breakpoint_enable(Vg5000& m, int32_t index, bool enabled);

// The memory views (debugger/memory_view.h), by index: add one (following what the last one
// follows), remove one (the last one stays), make one follow a text (an expression: an
// address, a label, a register, ...), write bytes typed into it from an address (edit in
// place), search from its cursor for bytes or a quoted text, forward or backward (found: the
// view follows the address found). A refused text changes nothing and the view's error says
// why. Each shows the memory views again (DEBUGGER_SHOWN_MEMORY).
void debugger_memory_add(Vg5000& m);
bool debugger_memory_remove(Vg5000& m, int32_t index);
bool debugger_memory_follow(Vg5000& m, int32_t index, const char* text);
bool debugger_memory_edit(Vg5000& m, int32_t index, uint16_t address, const char* bytes);
bool debugger_memory_search(Vg5000& m, int32_t index, const char* bytes, bool forward);

// The trace to a file (debugger/trace_writer.h) of the instructions the checked runs run:
// count_text is a number of instructions (1 to kDebuggerTraceMax; a label or expression
// refused) or empty for "until the next stop". A trace already on is ended first. Refused
// (view.trace_error says why): false, no file made. The trace ends after its count, at the
// stop for an empty count, at debugger_trace_stop or when the debugger closes; a file that
// could not be written is said in view.trace_error.
inline constexpr int64_t kDebuggerTraceMax = 100000000;
bool debugger_trace_start(Vg5000& m, const char* path, const char* count_text);
bool debugger_trace_stop(Vg5000& m);

// One z80_execute call of the processor through the checking bus, which notes the accesses
// the list at m.watching_cpu.list watches (RunState.execute while a watchpoint is set).
int32_t debugger_execute_watching(Vg5000Cpu& z, int32_t budget);

// One instruction (run_cycles(m, 1)), then registers, code and the emulated screen refreshed;
// stops the run timer first.
void debugger_step(Vg5000& m);
