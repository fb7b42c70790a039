// Breakpoints and watchpoints, in one list: run reaching an address, memory read, written or
// either over a range of addresses, a port read (IN) or written (OUT) over a range of ports
// (the low byte of the port address, as the VG5000 decodes it). Each may have a condition
// (an expression, debugger/expression.h), a hit count (it acts from its count-th hit on) and
// an action: stop the machine, or log a line and go on. The list is kept as text, one
// breakpoint a line, for the debugger's settings:
//   exec 0x5009
//   write 0x4800..0x4801 count 3 log if A == 3
//   in 0x80..0x87 off
// (kind, address or range first..last, then any of `count N`, `log`, `off`, and `if` with the
// condition to the end of the line; an address in a line is an expression without spaces, a
// label for instance; `#` starts a comment line).
//
// Functions: breakpoint_parse_line, breakpoint_line, breakpoints_text, breakpoints_read,
// breakpoints_read_readable,
// breakpoints_read_error_text, breakpoints_changed, breakpoints_check_execute,
// breakpoints_check_memory, breakpoints_check_port, break_note_memory, break_note_port,
// breakpoints_check_accesses, breakpoints_reset_hits.
//
//   BreakpointList list;
//   BreakpointRead r = breakpoints_read("write counter if A == 2\n", &symbols, list);
//   int32_t hit = breakpoints_check_memory(list, cpu, 0x4800, 2, true, pc, &symbols, &log);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/expression.h"
#include "debugger/field_error.h"
#include "machine/machine.h"

struct SymbolTable;

enum class BreakKind : uint8_t {
    execute,  // an instruction starts at an address of the range
    read,     // a memory byte of the range is read (opcode fetches included)
    write,    // a memory byte of the range is written
    access,   // read or written
    port_in,  // IN from a port of the range
    port_out, // OUT to a port of the range
    port_any, // either
};

enum class BreakAction : uint8_t {
    stop, // the machine stops after the instruction (before it, for execute)
    log,  // a line goes to the log, the machine runs on
};

// Highest hit count accepted.
inline constexpr uint32_t kBreakCountMax = 1000000;

struct Breakpoint {
    BreakKind kind = BreakKind::execute;
    uint16_t first = 0;         // first address (or port) of the range
    uint16_t last = 0;          // last one, >= first (ports: <= 0xFF)
    std::string condition_text; // the condition as typed; "" for none
    Expression condition;       // parsed from it (no steps: none)
    uint32_t count = 1;         // acts from this hit on (1: every time)
    uint32_t hits = 0;          // times it matched with its condition true
    BreakAction action = BreakAction::stop;
    bool enabled = true; // an "off" breakpoint is kept but never matches
};

// Bits of BreakpointList::memory_marks and port_marks: what an enabled breakpoint watches.
inline constexpr uint8_t kMarkExecute = 0x01;
inline constexpr uint8_t kMarkRead = 0x02;
inline constexpr uint8_t kMarkWrite = 0x04;
inline constexpr uint8_t kMarkIn = 0x01;
inline constexpr uint8_t kMarkOut = 0x02;

struct BreakpointList {
    std::vector<Breakpoint> items; // in the order the user gave them
    // Kept by breakpoints_changed, for the machine's quick look before a full check:
    std::vector<uint8_t> memory_marks = std::vector<uint8_t>(0x10000); // kMark* by address
    uint8_t port_marks[256] = {};                                      // kMarkIn / kMarkOut by port
    uint8_t watched = 0;       // the union of the memory marks
    uint8_t ports_watched = 0; // the union of the port marks
};

// What reading a line or a list gave.
struct BreakpointParse {
    bool ok = false;
    Breakpoint breakpoint; // when ok
    FieldError error;      // when not
};
struct BreakpointRead {
    bool ok = false;
    int32_t line = 0; // when not ok: the line refused, from 1
    FieldError error; // and what is wrong with it
};

// One line of the text form (symbols may be null).
BreakpointParse breakpoint_parse_line(std::string_view line, const SymbolTable* symbols);
// The line of one breakpoint (addresses in hexadecimal, the condition as typed).
std::string breakpoint_line(const Breakpoint& breakpoint);
// The whole list, a line each.
std::string breakpoints_text(const BreakpointList& list);
// Replaces the list with the breakpoints of text, then breakpoints_changed; a line that does
// not read leaves the list as it was.
BreakpointRead breakpoints_read(std::string_view text, const SymbolTable* symbols,
                                BreakpointList& list);
// Replaces the list with the breakpoints of the lines of text that read, in their order, then
// breakpoints_changed; each line that does not read (blank and comment lines aside) is left
// out and, when dropped is not null, appended to *dropped as it was written.
void breakpoints_read_readable(std::string_view text, const SymbolTable* symbols,
                               BreakpointList& list, std::vector<std::string>* dropped);
// "Breakpoint line 3: <what is wrong with it>", in the current language.
std::string breakpoints_read_error_text(const BreakpointRead& refused);
// Rebuilds the marks after items changed (added, removed, enabled, range changed).
void breakpoints_changed(BreakpointList& list);
// Sets every hit count back to 0.
void breakpoints_reset_hits(BreakpointList& list);

// What a checking bus notes of one instruction's accesses, the watched ones only (its marks
// say which), for breakpoints_check_accesses once the instruction is done: the processor
// keeps its registers apart while an instruction runs, so a condition is evaluated after it.
inline constexpr int32_t kBreakAccessesMax = 8; // more than one instruction makes
struct BreakAccess {
    uint16_t address; // memory address, or port address
    uint8_t value;    // the byte read or written
    uint8_t mark;     // kMarkRead or kMarkWrite (memory), kMarkIn or kMarkOut (port)
    bool port;        // a port access
};
struct BreakAccesses {
    BreakAccess items[kBreakAccessesMax];
    int32_t count = 0;
};

inline void break_note_memory(BreakAccesses& noted, const BreakpointList& list, uint16_t address,
                              uint8_t value, uint8_t mark)
{
    if ((list.memory_marks[address] & mark) != 0 && noted.count < kBreakAccessesMax)
        noted.items[noted.count++] = {address, value, mark, false};
}

inline void break_note_port(BreakAccesses& noted, const BreakpointList& list, uint16_t port,
                            uint8_t value, uint8_t mark)
{
    if ((list.port_marks[port & 0xFF] & mark) != 0 && noted.count < kBreakAccessesMax)
        noted.items[noted.count++] = {port, value, mark, true};
}

// The checks of the accesses noted during the instruction that began at pc, in their order
// (breakpoints_check_memory and _port below); the notes are cleared. The first stop, or -1.
int32_t breakpoints_check_accesses(BreakpointList& list, BreakAccesses& noted, const Vg5000Cpu& z,
                                   uint16_t pc, const SymbolTable* symbols,
                                   std::vector<std::string>* log);

// The checks the machine makes. Each counts a hit on every enabled breakpoint that matches
// and whose condition holds; one whose hits have reached its count acts: a log line goes into
// *log (when log is not null), or a stop: the index of the first breakpoint that stops is
// returned, else -1.
// pc is the address of the instruction making the access (its first byte).
int32_t breakpoints_check_execute(BreakpointList& list, const Vg5000Cpu& z,
                                  const SymbolTable* symbols, std::vector<std::string>* log);
int32_t breakpoints_check_memory(BreakpointList& list, const Vg5000Cpu& z, uint16_t address,
                                 uint8_t value, bool write, uint16_t pc, const SymbolTable* symbols,
                                 std::vector<std::string>* log);
int32_t breakpoints_check_port(BreakpointList& list, const Vg5000Cpu& z, uint16_t port,
                               uint8_t value, bool out, uint16_t pc, const SymbolTable* symbols,
                               std::vector<std::string>* log);
