// A K7 made into the signal the ROM writes, by the ROM's pulse timings.
#include "media/tape_convert.h"

#include "media/sound_file.h"

namespace {

// The ROM's timing bytes for one speed: L and H of a 0 bit, of a short pulse, the leader byte.
struct BaudTiming {
    int32_t long_low, long_high, short_low, short_high, leader;
};
constexpr BaudTiming kTimings[] = {
    {0x5F, 0x67, 0x2B, 0x33, 0x0F}, // 1,200 baud (0x1E9D)
    {0x2B, 0x33, 0x11, 0x19, 0x1F}, // 2,400 baud (0x1EA2)
};

constexpr int64_t kConvertHz = 4000000; // the processor's clock
constexpr int32_t kLoopCycles = 14;     // DEC r + JP NZ of the pulse loops
constexpr int32_t kHighExtra = 18;      // OUT and LD A of a pulse's high part
constexpr int32_t kStartShorten = 0x0E; // the start pulse's low loop is this much shorter

// Cycles of a pulse's low part outside its loop: from the OUT that ends the last pulse to the
// OUT that starts this one, by the path the ROM's code takes between them.
constexpr int32_t kLowLeader = 135;      // leader pulse after leader pulse
constexpr int32_t kLowAfterLeader = 319; // first start pulse after the leader
// Start pulse after the last stop bit, through the caller's loop, by the part of the block the
// byte is in (BytePart).
constexpr int32_t kLowByteGap[] = {327, 345, 333, 374, 346, 333, 324};
// Parts of a block whose bytes the ROM writes from different loops.
enum BytePart {
    kLeadInPart,      // the ten lead-in (header) or sync (data) bytes
    kFirstHeaderPart, // the header's first byte after its lead-in
    kHeaderPart,      // the rest of the header
    kFirstDataPart,   // the data block's first byte after its sync bytes
    kDataPart,        // the program's bytes
    kFirstEndPart,    // the first of the ten bytes that end a data block
    kEndPart,         // the other nine
};
constexpr size_t kEndBytes = 10; // a data block ends with ten bytes written by their own loop
constexpr int32_t kLowSecondHalf = 136;              // second pulse of a 1
constexpr int32_t kLowAfterStart[2] = {130, 120};    // bit 0 after the start pulse: 0, 1
constexpr int32_t kLowAfterBit[2][2] = {{136, 126},  // after a 0: a 0, a 1
                                        {146, 136}}; // after a 1: a 0, a 1
constexpr int32_t kLowFirstStop[2] = {117, 127};     // first stop bit after bit 7: 0, 1
constexpr int32_t kLowSecondStop = 109;              // second stop bit after the first
constexpr int64_t kMotorDelay = 1704166; // between blocks, before the first leader pulse starts
constexpr int64_t kTrailer = 1704200;    // the tape runs on this long after a recording

// Recording layout in a K7 (as tape_text.cpp finds recordings).
constexpr uint8_t kLeadIn = 0xD3;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kHeaderBytes = 32; // lead-in bytes and header: the data block follows

struct Writer {
    const BaudTiming& t;
    TapeSignal signal;
    int64_t cycles = 0; // time of the writer in processor cycles
    bool level = false;

    void edge(bool high)
    {
        level = high;
        signal_add_edge(signal, cycles * signal.rate * kSignalSubSteps / kConvertHz, high);
    }
    void pulse(int32_t low_loops, int32_t high_loops, int32_t low_extra)
    {
        cycles += int64_t(kLoopCycles) * low_loops + low_extra;
        edge(true);
        cycles += int64_t(kLoopCycles) * high_loops + kHighExtra;
        edge(false);
    }
    void silence(int64_t n)
    {
        cycles += n;
        signal_add_edge(signal, cycles * signal.rate * kSignalSubSteps / kConvertHz, level);
    }
    void leader(int32_t pulses)
    {
        silence(kMotorDelay);
        for (int32_t p = 0; p < pulses; ++p)
            pulse(t.short_low, t.short_high, kLowLeader);
    }
    void one(int32_t low_extra)
    {
        pulse(t.short_low, t.short_high, low_extra);
        pulse(t.short_low, t.short_high, kLowSecondHalf);
    }
    void byte(uint8_t value, bool after_leader, BytePart part)
    {
        pulse(t.long_low - kStartShorten, t.long_high,
              after_leader ? kLowAfterLeader : kLowByteGap[part]);
        int previous = -1;
        for (int bit = 0; bit < 8; ++bit) {
            const int b = (value >> bit) & 1;
            const int32_t extra = previous < 0 ? kLowAfterStart[b] : kLowAfterBit[previous][b];
            if (b)
                one(extra);
            else
                pulse(t.long_low, t.long_high, extra);
            previous = b;
        }
        one(kLowFirstStop[previous]);
        one(kLowSecondStop);
    }
};

bool header_at(const std::vector<uint8_t>& k7, size_t i)
{
    if (i + kHeaderBytes > k7.size())
        return false;
    for (int32_t k = 0; k < kLeadInCount; ++k)
        if (k7[i + size_t(k)] != kLeadIn)
            return false;
    return true;
}

} // namespace

TapeSignal k7_to_signal(const std::vector<uint8_t>& k7, TapeBaud baud)
{
    Writer w{kTimings[baud == kBaud2400 ? 1 : 0], {}};
    w.signal.rate = kSoundWriteRate;
    // A block starts at the tape's start, at each recording's header and at its data.
    std::vector<size_t> headers;
    for (size_t i = 0; i < k7.size(); ++i)
        if (header_at(k7, i))
            headers.push_back(i);
    size_t next_header = 0; // index in headers of the next header at or after i
    size_t block_start = 0;
    size_t block_end = k7.size();
    bool header = false;
    for (size_t i = 0; i < k7.size(); ++i) {
        bool block = true;
        if (next_header < headers.size() && headers[next_header] == i) {
            w.leader(4 * 256 * w.t.leader);
            header = true;
            ++next_header;
        } else if (i == 0 || (header && i == block_start + kHeaderBytes)) {
            w.leader(256 * w.t.leader);
            header = false;
        } else {
            block = false;
        }
        if (block) {
            block_start = i;
            block_end = next_header < headers.size() ? headers[next_header] : k7.size();
        }
        const size_t at = i - block_start;
        BytePart part = kDataPart;
        if (at < size_t(kLeadInCount))
            part = kLeadInPart;
        else if (header)
            part = at == size_t(kLeadInCount) ? kFirstHeaderPart : kHeaderPart;
        else if (block_end - i == kEndBytes)
            part = kFirstEndPart;
        else if (block_end - i < kEndBytes)
            part = kEndPart;
        else if (at == size_t(kLeadInCount))
            part = kFirstDataPart;
        w.byte(k7[i], block, part);
    }
    w.silence(kTrailer);
    return w.signal;
}
