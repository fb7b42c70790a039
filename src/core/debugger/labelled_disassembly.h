// One instruction of memory disassembled with the program's labels: an address operand that
// is a label's is written as the label ("CALL sub1", "LD (counter),A"), and a relative jump
// shows where it goes ("DJNZ loop", or "JR NZ,5002h" where no label is there).
//
// Functions: labelled_disassembly.
//
//   int32_t length;
//   std::string text = labelled_disassembly(cpu, 0x5002, &symbols, &length);  // "CALL sub1"
//   std::string plain = labelled_disassembly(cpu, 0x5002, nullptr, &length);  // "CALL 5009h"
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"

struct SymbolTable;

// Most bytes of one instruction.
inline constexpr int32_t kInstructionBytesMax = 4;

// The instruction at address, read through z's pages; symbols may be null. *length (when
// not null) receives its length in bytes (1-4).
std::string labelled_disassembly(const Vg5000Cpu& z, uint16_t address, const SymbolTable* symbols,
                                 int32_t* length);
