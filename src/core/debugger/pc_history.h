// The ring of the last 256 instruction addresses run, shown when the machine stops ("how did
// it get here?").
//
// Functions: pc_history_push, pc_history_recent.
//
//   PcHistory history;
//   pc_history_push(history, cpu.PC);                       // before each instruction runs
//   std::vector<uint16_t> last = pc_history_recent(history); // oldest first
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kPcHistorySize = 256;

struct PcHistory {
    uint16_t pcs[kPcHistorySize] = {}; // pcs[count % 256] is the next one written
    uint64_t count = 0;                // addresses pushed so far
};

inline void pc_history_push(PcHistory& history, uint16_t pc)
{
    history.pcs[history.count % kPcHistorySize] = pc;
    ++history.count;
}

// The addresses pushed, oldest first: all of them up to 256, then the last 256.
std::vector<uint16_t> pc_history_recent(const PcHistory& history);
