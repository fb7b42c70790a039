// The debugger's listing lines: memory, video memory and port dumps of 16 bytes a line, and
// disassembly lines of one instruction each. Memory bytes are read with mem_read from the
// processor given, addresses wrapping after 0xFFFF.
//
// Functions: debugger_dump_line, debugger_disassembly_line, debugger_memory_dump_lines,
// debugger_disassembly_lines.
//
//   std::vector<std::string> lines;
//   debugger_memory_dump_lines(m.cpu, 0x4000, 0x5000, lines);   // 256 lines "4000\t3e\t..."
//   int32_t length; std::string s = debugger_disassembly_line(m.cpu, 0x5000, &length);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SymbolTable;
struct Vg5000Cpu;

// Bytes shown on one dump line.
inline constexpr int32_t DEBUGGER_DUMP_LINE_BYTES = 16;

// "%04x" of address, "\t%02x" for each of the 16 bytes, a tab and two spaces, then the bytes as
// characters, every byte outside 0x20-0x7F shown as ".".
std::string debugger_dump_line(int32_t address, const uint8_t* bytes);

// The instruction at address: "%04x", two spaces, its bytes in "%02x" padded with two spaces
// for each byte short of 4, a space and a tab, the mnemonic padded to 7 characters, a tab, the
// operands, then a tab and "; undocumented" for an undocumented instruction; the whole line
// in upper case. *length receives the instruction's length (1-4). With symbols (may be null)
// the operands name the program's labels (debugger/labelled_disassembly.h), in their case.
std::string debugger_disassembly_line(const Vg5000Cpu& cpu, uint16_t address, int32_t* length,
                                      const SymbolTable* symbols = nullptr);

// Replaces lines with the memory dump lines starting at start, start + 16, ... while the start
// of a line is below limit.
void debugger_memory_dump_lines(const Vg5000Cpu& cpu, int32_t start, int32_t limit,
                                std::vector<std::string>& lines);

// Replaces lines with disassembly lines from start, each following the previous instruction,
// while the address is below limit and at most max_lines lines (addresses wrap after 0xFFFF,
// limit is compared with the unwrapped address). With symbols (may be null), labelled operands,
// and a line "%04x  name:" before each instruction at a label's address (counted in max_lines).
void debugger_disassembly_lines(const Vg5000Cpu& cpu, int32_t start, int32_t limit,
                                int32_t max_lines, std::vector<std::string>& lines,
                                const SymbolTable* symbols = nullptr);
