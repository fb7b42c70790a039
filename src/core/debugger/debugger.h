// The debugger: stops the emulated machine while open and runs it only itself, one instruction
// at a time (single step, step over CALL and HALT, run to a breakpoint, free run), shows the
// registers, counters, I/O port latches, EF9345 registers and video memory, disassembles and
// dumps memory, patches bytes, fills 4 KB and loads binary files. Memory is reached only
// through mem_read and mem_write, so ROM and absent RAM cannot be changed.
//
// This is the window's logic without the window: every operation takes the texts of the fields
// it reads and leaves what is to be shown in `debugger.view` (texts of the edit fields and the
// lines of the five lists), flagging which groups changed, then calls
// the front end's refresh(FrontEndView::debugger_window). The window copies the flagged groups into
// its widgets (selecting the first line of each rebuilt list), and runs a 100 ms timer calling
// debugger_timer_tick while `debugger.timer_running` is set.
//
// Functions: debugger_open, debugger_close, debugger_exec, debugger_timer_tick, debugger_stop,
// debugger_refresh, debugger_modify, debugger_load_binary, debugger_load_4k,
// debugger_step, debugger_show_registers, debugger_show_code, debugger_show_breakpoint,
// debugger_show_dump; line formats and field reading in debugger/listing.h and
// debugger/fields.h, the clipboard text in debugger/clipboard.h.
//
//   debugger_open();                                  // pauses the machine, shows everything
//   debugger_exec(DEBUGGER_NEXT_LINE, "5003");        // steps over a CALL, or one instruction
//   debugger_close("4000", "4000", "ff");             // keeps the field values, resumes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Bits of DebuggerView::changed: the groups rebuilt since the window last took them.
inline constexpr uint32_t DEBUGGER_SHOWN_REGISTERS = 0x01;  // registers, cycles, EF9345, ports
inline constexpr uint32_t DEBUGGER_SHOWN_CODE = 0x02;       // disassembly at PC
inline constexpr uint32_t DEBUGGER_SHOWN_BREAKPOINT = 0x04; // breakpoint field and mode button
inline constexpr uint32_t DEBUGGER_SHOWN_DUMP = 0x08;       // lower fields, lists and video memory

// Number of register fields, cycle fields and EF9345 fields.
inline constexpr int DEBUGGER_REGISTER_FIELDS = 15;
inline constexpr int DEBUGGER_CYCLE_FIELDS = 3;
inline constexpr int DEBUGGER_EF9345_FIELDS = 15;

// Labels of the fields, in the order of the DebuggerView arrays.
extern const char* const debugger_register_labels[DEBUGGER_REGISTER_FIELDS];
extern const char* const debugger_cycle_labels[DEBUGGER_CYCLE_FIELDS];
extern const char* const debugger_ef9345_labels[DEBUGGER_EF9345_FIELDS];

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
};

// Load address and fill byte of a first start (the settings file keeps them afterwards).
inline constexpr int32_t kDebuggerDefaultLoadAddress = 0x4000;
inline constexpr int32_t kDebuggerDefaultFillByte = 0xFF;

struct Debugger {
    int32_t mode;          // execution mode DEBUGGER_*; set to Next step at every opening
    int32_t breakpoint;    // address typed in the breakpoint field at the last Exec; saved
    int32_t stop_address;  // where running stops: breakpoint, or the next-line target
    int32_t next_line;     // address after the CALL or HALT at PC, else -1
    int32_t dump_address;  // start of the lower disassembly and dump; saved
    int32_t load_address;  // start of the two loading commands; saved
    int32_t fill_byte;     // byte written by Load 4Kbytes; saved
    bool saved_pause;      // RunState.paused when the debugger opened
    int32_t timer_running; // 1 while the window's run timer is to call debugger_timer_tick
    DebuggerView view;     // texts and lines for the window
};

extern Debugger& debugger;

// Opens the debugger: saves and sets the pause, selects Next step, shows everything and sets
// run_state.debugger_open. Returns 0 (and does nothing) when it is already open, else 1.
int32_t debugger_open();
// Closes it: keeps the three lower field values (the breakpoint field is not read), clears
// run_state.debugger_open, restores the pause and stops the timer. No effect when closed.
void debugger_close(const char* dump_address_text, const char* load_address_text,
                    const char* fill_byte_text);
// Exec: mode = the checked radio button (0-3; any other value does nothing), breakpoint = the
// field's value; then one step, or the run timer started.
void debugger_exec(int32_t mode, const char* breakpoint_text);
// One tick of the run timer: at most DEBUGGER_TICK_INSTRUCTIONS instructions, stopping after
// the one that reaches stop_address (modes other than Inactive); then the registers.
void debugger_timer_tick();
// Stop: stops the run timer and shows the code at PC.
void debugger_stop();
// Refresh: dump_address = the field's value; the lower group rebuilt.
void debugger_refresh(const char* dump_address_text);
// Modify: writes the value field at the address field through mem_write, then moves
// dump_address to the next byte and rebuilds the lower group.
void debugger_modify(const char* dump_address_text, const char* value_text);
// Load binary file: load_address = the field's value; then, unless path is null (the user
// cancelled the file choice), every byte of the file is written from load_address on,
// wrapping after 0xFFFF. Returns the number of bytes written, or -1 when the file cannot be
// read (memory unchanged, or 0 bytes for a cancel). The lists are not rebuilt.
int32_t debugger_load_binary(const char* load_address_text, const char* path);
// Load 4Kbytes: load_address and fill_byte from their fields, then 4096 bytes of fill_byte
// written from load_address on, wrapping after 0xFFFF. The lists are not rebuilt.
void debugger_load_4k(const char* load_address_text, const char* fill_byte_text);

// One instruction (run_cycles(1)), then registers, code and the emulated screen refreshed;
// stops the run timer first.
void debugger_step();
// Register, cycle and EF9345 fields and the port list.
void debugger_show_registers();
// next_line for the instruction at PC, then the disassembly at PC.
void debugger_show_code();
// Breakpoint field (low 16 bits of breakpoint) and the radio button of mode.
void debugger_show_breakpoint();
// Lower fields, disassembly and dump lists from dump_address, and the video memory list.
void debugger_show_dump();
