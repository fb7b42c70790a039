// Reading the headers of a sound tape from its signal.
#include "media/tape_decode.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t kLeadIn = 0xD3; // the ten bytes that begin a header
constexpr int kLeadInCount = 10;
constexpr size_t kLeaderPulses = 200; // short pulses in a row that make a leader
// Pulse lengths against the leader's: a long pulse is about twice a short one.
constexpr double kSameAsLeader = 0.2; // a leader pulse is within 20 % of the leader's mean
constexpr double kLongFrom = 1.5;     // from 1.5 times the short pulse on: long
constexpr double kShortest = 0.5;     // below half a short pulse, or
constexpr double kLongest = 3.0;      // above three short pulses: not a pulse of a byte

// The ROM's speed it calls 1,200 baud writes leader pulses of 1,469 cycles of its 4 MHz clock
// (its loops of 0x2B and 0x33 turns, 14 cycles each, and 153 cycles around them); at its other
// speed, half as long.
constexpr double kNamedBaud = 1200;
constexpr double kLeaderPulseCycles = 1469;
constexpr double kRomClockHz = 4000000;

enum class Pulse { short_one, long_one, none };

// The pulses of one polarity: lengths between edges 2 apart, from edge `first`.
struct PulseReader {
    const std::vector<int64_t>& edges;
    size_t at;        // the edge that ends the last pulse read
    double short_len; // the leader's pulse length, learnt by find_leader
    size_t leader_at; // the edge that begins the leader find_leader found last

    bool more() const { return at + 2 < edges.size(); }
    int64_t next_length() const { return edges[at + 2] - edges[at]; }

    Pulse read()
    {
        if (!more())
            return Pulse::none;
        const double p = double(next_length());
        at += 2;
        if (p < kShortest * short_len || p > kLongest * short_len)
            return Pulse::none;
        return p < kLongFrom * short_len ? Pulse::short_one : Pulse::long_one;
    }

    // Moves to the end of the next run of kLeaderPulses pulses of one length; false when the
    // signal has none.
    bool find_leader()
    {
        while (more()) {
            size_t run = 0;
            double sum = 0;
            const size_t start = at;
            while (more()) {
                const double p = double(next_length());
                const double mean = run == 0 ? p : sum / double(run);
                if (p < mean * (1 - kSameAsLeader) || p > mean * (1 + kSameAsLeader))
                    break;
                sum += p;
                ++run;
                at += 2;
            }
            if (run >= kLeaderPulses) {
                short_len = sum / double(run);
                leader_at = start;
                return true;
            }
            if (at == start)
                at += 2;
        }
        return false;
    }

    // One byte after its start pulse, with its stop bits; false on a pulse out of place.
    bool read_byte(uint8_t& value)
    {
        value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const Pulse p = read();
            if (p == Pulse::short_one) {
                if (read() != Pulse::short_one)
                    return false;
                value = uint8_t(value | 1 << bit);
            } else if (p != Pulse::long_one) {
                return false;
            }
        }
        for (int stop = 0; stop < 4; ++stop) // two 1 bits: four short pulses
            if (read() != Pulse::short_one)
                return false;
        return true;
    }
};

// The headers found from edge `first` on, read with that polarity, at most `most`: each its
// ten lead-in bytes, then as many more as it has up to `count`.
std::vector<SignalHeader> read_from(const TapeSignal& s, size_t first, size_t count, size_t most)
{
    PulseReader r{s.edges, first, 0, 0};
    std::vector<SignalHeader> found;
    while (found.size() < most && r.find_leader()) {
        const size_t leader = r.leader_at;
        const double short_len = r.short_len;
        // The leader's last short pulses, then the first byte's start pulse.
        Pulse p;
        do
            p = r.read();
        while (p == Pulse::short_one);
        std::vector<uint8_t> bytes;
        uint8_t value;
        while (p == Pulse::long_one && bytes.size() < count && r.read_byte(value)) {
            bytes.push_back(value);
            const bool lead_in = bytes.size() <= size_t(kLeadInCount);
            if (lead_in != (value == kLeadIn))
                break; // not a header's lead-in, or one byte too many of it
            p = r.read();
        }
        if (bytes.size() > size_t(kLeadInCount) && bytes[kLeadInCount] != kLeadIn)
            found.push_back({s.edges[leader], short_len, std::move(bytes)});
    }
    return found;
}

// The polarity that finds more headers (the first one on a tie).
std::vector<SignalHeader> read_best(const TapeSignal& s, size_t count, size_t most)
{
    std::vector<SignalHeader> best;
    for (size_t first : {size_t(0), size_t(1)}) {
        std::vector<SignalHeader> found = read_from(s, first, count, most);
        if (found.size() > best.size() || (found.size() == best.size() && !found.empty() &&
                                           found[0].bytes.size() > best[0].bytes.size()))
            best = std::move(found);
    }
    return best;
}

} // namespace

std::vector<SignalHeader> signal_headers(const TapeSignal& s, size_t count, size_t most)
{
    return read_best(s, count, most);
}

int32_t signal_header_baud(const TapeSignal& s, const SignalHeader& h)
{
    if (h.short_pulse <= 0)
        return 0;
    const double seconds = h.short_pulse / (double(s.rate) * double(kSignalSubSteps));
    return int32_t(kNamedBaud * kLeaderPulseCycles / kRomClockHz / seconds + 0.5);
}
