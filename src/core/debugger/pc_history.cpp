// The ring of the last instruction addresses.
#include "debugger/pc_history.h"

std::vector<uint16_t> pc_history_recent(const PcHistory& history)
{
    const uint64_t n = history.count < kPcHistorySize ? history.count : kPcHistorySize;
    std::vector<uint16_t> out;
    out.reserve(n);
    // With count 300, i runs from 44 to 299, reading slots 44 to 255 and then 0 to 43.
    for (uint64_t i = history.count - n; i != history.count; ++i)
        out.push_back(history.pcs[i % kPcHistorySize]);
    return out;
}
