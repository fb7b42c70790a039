// The call stack as the stack memory shows it: each word from SP up that is the address just
// after a CALL (CD, or a conditional CALL) or an RST is taken as a return address, with the
// routine that call went to. Words pushed for other reasons that happen to follow such an
// instruction are taken too: the view shows what the stack holds, not a proof.
//
// Functions: call_stack, call_frame_text.
//
//   std::vector<CallFrame> frames = call_stack(cpu, 32);   // innermost first
//   std::string line = call_frame_text(frames[0], &symbols);
//   // "EFFC  5005 loop+3  <- CALL sub1 at 5002"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

struct SymbolTable;

// Stack words looked at by default (a deep BASIC call chain stays well under it).
inline constexpr int32_t kCallStackWordsMax = 128;

struct CallFrame {
    uint16_t stack_address;  // where on the stack the return address is
    uint16_t return_address; // the word there
    uint16_t call_address;   // the CALL or RST before it
    uint16_t routine;        // where that call went: the CALL's operand or the RST's vector
    bool restart;            // an RST (else a CALL)
};

// The frames found in the words from SP to SP + 2 * (words - 1), stopping at the top of memory.
std::vector<CallFrame> call_stack(const Vg5000Cpu& z, int32_t words);

// "EFFC  5005 loop+3  <- CALL sub1 at 5002" (labels when symbols is not null and has them).
std::string call_frame_text(const CallFrame& frame, const SymbolTable* symbols);
