// The debugger's record and the view model its window shows: the registers, counters, I/O
// port latches, EF9345 registers and video memory, the disassembly and the memory dump, as
// texts and lines. The commands that stop, run and change the machine are
// system/debugger_commands.h.
//
// Functions: debugger_show_registers, debugger_show_code, debugger_show_breakpoint,
// debugger_show_dump, debugger_show_memory, debugger_labels; line formats and field reading in
// debugger/listing.h and debugger/fields.h, the clipboard text in debugger/clipboard.h.
//
//   debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);   // fields, port lines
//   debugger_show_code(m.debugger, m.cpu);    // next_line, then the disassembly at PC
//   // the window copies the groups flagged in debugger.view.changed
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/memory_view.h"
#include "debugger/pc_history.h"
#include "debugger/stepping.h"
#include "debugger/symbols.h"
#include "debugger/trace_writer.h"
#include "debugger/video_view.h"

struct Ef9345;
struct Machine;
struct Vg5000Cpu;

// Execution modes (the four radio buttons).
inline constexpr int32_t DEBUGGER_INACTIVE = 0;  // run until Stop
inline constexpr int32_t DEBUGGER_STATIC = 1;    // run until PC reaches the breakpoint
inline constexpr int32_t DEBUGGER_NEXT_STEP = 2; // one instruction
inline constexpr int32_t DEBUGGER_NEXT_LINE = 3; // over a CALL or HALT, else one instruction

// Most instructions one timer tick runs.
inline constexpr int32_t DEBUGGER_TICK_INSTRUCTIONS = 5000;
// Interval of the window's run timer, in milliseconds.
inline constexpr int32_t DEBUGGER_TICK_MS = 100;
// Lines of the disassembly at PC.
inline constexpr int32_t DEBUGGER_CODE_LINES = 20;
// Bytes covered by the lower disassembly and dump lists.
inline constexpr int32_t DEBUGGER_DUMP_SPAN = 4096;
// Bytes written by Load 4Kbytes.
inline constexpr int32_t DEBUGGER_FILL_SIZE = 4096;
// One past the last address of the processor's address space.
inline constexpr int32_t DEBUGGER_ADDRESS_END = 0x10000;

// Bits of DebuggerView::changed: the groups rebuilt since the window last took them.
inline constexpr uint32_t DEBUGGER_SHOWN_REGISTERS = 0x01;  // registers, cycles, EF9345, ports
inline constexpr uint32_t DEBUGGER_SHOWN_CODE = 0x02;       // disassembly at PC
inline constexpr uint32_t DEBUGGER_SHOWN_BREAKPOINT = 0x04; // breakpoint field and mode button
inline constexpr uint32_t DEBUGGER_SHOWN_DUMP = 0x08;       // lower fields, lists and video memory
inline constexpr uint32_t DEBUGGER_SHOWN_STOP = 0x10;       // stop, stopwatch, history, stack, list
inline constexpr uint32_t DEBUGGER_SHOWN_MEMORY = 0x20;     // the memory views

// Number of register fields, cycle fields and EF9345 fields.
inline constexpr int DEBUGGER_REGISTER_FIELDS = 15;
inline constexpr int DEBUGGER_CYCLE_FIELDS = 3;
inline constexpr int DEBUGGER_EF9345_FIELDS = 15;

// Labels of the fields, in the order of the DebuggerView arrays.
extern const char* const debugger_register_labels[DEBUGGER_REGISTER_FIELDS];
extern const char* const debugger_cycle_labels[DEBUGGER_CYCLE_FIELDS];
extern const char* const debugger_ef9345_labels[DEBUGGER_EF9345_FIELDS];

// One memory view as the window shows it.
struct MemoryViewShown {
    std::string follow;          // what it follows, as typed
    std::string error;           // why the last text typed for it was refused ("" if none)
    std::vector<MemoryRow> rows; // its rows from the one holding the cursor on
    uint16_t cursor = 0;         // the address it follows now
};

// What the window shows; filled by the debugger_show_* operations.
struct DebuggerView {
    std::string registers[DEBUGGER_REGISTER_FIELDS]; // PC SP IY IX AF BC DE HL A'F' B'C' D'E'
                                                     // H'L' (4 digits), IFF I R (2), lower case
    std::string cycles[DEBUGGER_CYCLE_FIELDS];       // IRQ cycle, Line cycle, Line number, decimal
    std::string ef9345[DEBUGGER_EF9345_FIELDS];      // R0-R7 TGS MAT PAT DOR ROR Status (2
                                                     // digits), Index (4 digits), lower case
    std::vector<std::string> ports;                  // dump lines of ports 80-8F, A0-AF, C0-CF
    std::vector<std::string> code;                   // disassembly lines from PC
    std::string breakpoint;                          // breakpoint field, 4 digits
    int32_t mode;                                    // radio button to check, 0-3
    std::string dump_address;                        // address field of the lower group
    std::string value;                               // the byte at dump_address
    std::string load_address;                        // address field of the loading commands
    std::string fill_byte;                           // byte field of Load 4Kbytes
    std::vector<std::string> dump_code;              // disassembly lines from dump_address
    std::vector<std::string> dump_bytes;             // memory dump lines from dump_address
    std::vector<std::string> vram;                   // dump lines of the whole video memory
    uint32_t changed; // DEBUGGER_SHOWN_* bits; the window clears them
    // Of the checked runs (DEBUGGER_SHOWN_STOP):
    std::string stop;                     // why the machine stopped: "" after a step
    std::string stopwatch;                // cycles and time of the run that ended
    std::vector<std::string> history;     // the last instructions run, the latest last
    std::vector<std::string> call_stack;  // return addresses, innermost first, with labels
    std::vector<std::string> breakpoints; // the list, a line each (its text form)
    std::string breakpoints_error;        // why the text typed for the list was refused
    std::string symbols_error;            // why the symbol file was refused
    std::string run_to_error;             // why the run-to-cursor address was refused
    std::string trace_error;              // why the trace was refused or could not be written
    bool tracing = false;                 // a trace to a file is on
    std::vector<MemoryViewShown> memory;  // the memory views (DEBUGGER_SHOWN_MEMORY)
    VideoView video;                      // the video chip as the stop found it
};

// Load address and fill byte of a first start (the settings file keeps them afterwards).
inline constexpr int32_t kDebuggerDefaultLoadAddress = 0x4000;
inline constexpr int32_t kDebuggerDefaultFillByte = 0xFF;

struct Debugger {
    int32_t mode;         // execution mode DEBUGGER_*; set to Next step at every opening
    int32_t breakpoint;   // address typed in the breakpoint field at the last Exec; saved
    int32_t stop_address; // where running stops: breakpoint, or the next-line target
    int32_t next_line;    // address after the CALL or HALT at PC, else -1
    int32_t dump_address; // start of the lower disassembly and dump; saved
    int32_t load_address; // start of the two loading commands; saved
    int32_t fill_byte;    // byte written by Load 4Kbytes; saved
    bool saved_pause;     // RunState.paused when the debugger opened
    bool timer_running;   // the window's run timer is to call debugger_timer_tick
    DebuggerView view;    // texts and lines for the window
    // The checked runs (step into, over, out, to cursor, continue) and their checks:
    BreakpointList breakpoints{};   // breakpoints and watchpoints; saved as their text form
    SymbolTable symbols{};          // the labels of the program being debugged
    PcHistory history{};            // the instructions the checked runs ran
    StepGoal goal{};                // where the run in progress stops (kind none: no goal)
    bool single = false;            // the run in progress is one instruction (step into)
    bool checked_run = false;       // the run timer drives a checked run (not an Exec mode)
    bool stopped = false;           // the checked run in progress has stopped
    uint16_t instruction_pc = 0;    // where the instruction being run began
    int32_t hit = -1;               // the breakpoint that made the last stop, or -1
    int64_t run_from = 0;           // Machine.cycle_clock when the last run began
    std::vector<std::string> log{}; // the log actions' lines, oldest first
    // The memory views and what they mark changed:
    std::vector<MemoryView> memory_views = std::vector<MemoryView>(1); // at least one
    MemorySnapshot memory_before{}; // memory when the last run or step began
    // The trace to a file:
    TraceWriter trace{};           // its writer (trace.file null: no trace)
    bool trace_until_stop = false; // it ends at the next stop (else after its count)
};

// Cycles of each run_cycles call of a checked run (under every row period).
inline constexpr int32_t kDebuggerRunChunk = 128;
// Log lines kept (the oldest go first).
inline constexpr size_t kDebuggerLogMax = 1000;

// The program's labels, or null when none are loaded (lines and texts are then as without).
inline const SymbolTable* debugger_labels(const Debugger& debugger)
{
    return debugger.symbols.by_name.empty() ? nullptr : &debugger.symbols;
}

// Register, cycle and EF9345 fields and the port list.
void debugger_show_registers(Debugger& debugger, const Vg5000Cpu& cpu, const Machine& machine,
                             const Ef9345& ef9345);
// next_line for the instruction at PC, then the disassembly at PC.
void debugger_show_code(Debugger& debugger, const Vg5000Cpu& cpu);
// Breakpoint field (low 16 bits of breakpoint) and the radio button of mode.
void debugger_show_breakpoint(Debugger& debugger);
// Lower fields, disassembly and dump lists from dump_address, and the video memory list.
void debugger_show_dump(Debugger& debugger, const Vg5000Cpu& cpu, const Ef9345& ef9345);
// The memory views' rows, the bytes changed since memory_before marked.
void debugger_show_memory(Debugger& debugger, const Vg5000Cpu& cpu);
