// The rewind ring: states as XOR deltas against the state before, compressed with LZ4.
#include "system/rewind_ring.h"

#include <lz4.h>

#include <algorithm>

#include "system/machine_state.h"
#include "system/vg5000.h"

namespace {

// scratch = a XOR b over the longer of the two, the shorter padded with zeros.
void xor_into(std::vector<uint8_t>& scratch, const std::vector<uint8_t>& a,
              const std::vector<uint8_t>& b)
{
    const size_t common = std::min(a.size(), b.size());
    scratch.resize(std::max(a.size(), b.size()));
    uint8_t* out = scratch.data();
    for (size_t i = 0; i < common; i++)
        out[i] = a[i] ^ b[i];
    const std::vector<uint8_t>& longer = a.size() > b.size() ? a : b;
    std::copy(longer.begin() + std::ptrdiff_t(common), longer.end(),
              scratch.begin() + std::ptrdiff_t(common));
}

// Drops the oldest entries beyond the ring's length and memory; the newest always stays.
void trim(RewindRing& ring)
{
    while (ring.entries.size() > 1) {
        const uint32_t span = ring.entries.back().frame - ring.entries.front().frame;
        if (span <= uint32_t(ring.keep_frames) && rewind_ring_bytes(ring) <= ring.memory_limit)
            break;
        ring.entries.pop_front();
        // The new oldest is rebuilt from the one after it: its own delta is no longer needed.
        std::vector<uint8_t>& delta = ring.entries.front().delta;
        ring.delta_bytes -= delta.size();
        std::vector<uint8_t>().swap(delta);
    }
}

// ring.newest becomes the state before it, rebuilt through the newest entry's delta, and that
// entry goes. False (nothing changed) when there is no state before or the delta is damaged.
bool drop_newest(RewindRing& ring)
{
    if (ring.entries.size() < 2)
        return false;
    const RewindEntry& last = ring.entries.back();
    const RewindEntry& before = ring.entries[ring.entries.size() - 2];
    const size_t span = std::max(last.size, before.size);
    ring.scratch.resize(span);
    const int got = LZ4_decompress_safe(reinterpret_cast<const char*>(last.delta.data()),
                                        reinterpret_cast<char*>(ring.scratch.data()),
                                        int(last.delta.size()), int(span));
    if (got != int(span))
        return false;
    ring.newest.resize(span, 0);
    for (size_t i = 0; i < span; i++)
        ring.newest[i] ^= ring.scratch[i];
    ring.newest.resize(before.size);
    ring.delta_bytes -= last.delta.size();
    ring.entries.pop_back();
    return true;
}

bool restore_newest(RewindRing& ring, Vg5000& m)
{
    return machine_state_restore(m, ring.newest.data(), ring.newest.size()) ==
           MachineStateResult::loaded;
}

} // namespace

void rewind_ring_configure(RewindRing& ring, int32_t every_frames, int32_t seconds,
                           int32_t memory_mb)
{
    ring.every_frames = std::clamp(every_frames, 1, 500);
    ring.keep_frames = std::clamp(seconds, 1, 600) * kRewindFramesPerSecond;
    ring.memory_limit = size_t(std::clamp(memory_mb, 4, 1024)) << 20;
    trim(ring);
}

void rewind_ring_clear(RewindRing& ring)
{
    ring.entries.clear();
    std::vector<uint8_t>().swap(ring.newest);
    ring.delta_bytes = 0;
}

bool rewind_ring_poll(RewindRing& ring, const Vg5000& m)
{
    if (!ring.entries.empty() &&
        m.machine.irq_count - ring.entries.back().frame < uint32_t(ring.every_frames))
        return false;
    rewind_ring_capture(ring, m);
    return true;
}

void rewind_ring_capture(RewindRing& ring, const Vg5000& m)
{
    std::vector<uint8_t> state = machine_state_bytes(m);
    RewindEntry entry{m.machine.irq_count, uint32_t(state.size()), {}};
    if (!ring.entries.empty()) {
        xor_into(ring.scratch, state, ring.newest);
        ring.packed.resize(size_t(LZ4_compressBound(int(ring.scratch.size()))));
        const int n = LZ4_compress_default(reinterpret_cast<const char*>(ring.scratch.data()),
                                           reinterpret_cast<char*>(ring.packed.data()),
                                           int(ring.scratch.size()), int(ring.packed.size()));
        entry.delta.assign(ring.packed.begin(), ring.packed.begin() + std::max(n, 0));
        ring.delta_bytes += entry.delta.size();
    }
    ring.newest = std::move(state);
    ring.entries.push_back(std::move(entry));
    trim(ring);
}

bool rewind_ring_step_back(RewindRing& ring, Vg5000& m)
{
    if (ring.entries.empty())
        return false;
    // A machine still at the newest state's frame goes to the one before it.
    if (m.machine.irq_count == ring.entries.back().frame && !drop_newest(ring))
        return false;
    return restore_newest(ring, m);
}

bool rewind_ring_back_frames(RewindRing& ring, Vg5000& m, int32_t frames)
{
    if (ring.entries.empty())
        return false;
    const uint32_t now = m.machine.irq_count;
    while (ring.entries.size() > 1 && now - ring.entries.back().frame < uint32_t(frames))
        if (!drop_newest(ring))
            break;
    return restore_newest(ring, m);
}

size_t rewind_ring_bytes(const RewindRing& ring)
{
    return ring.delta_bytes + ring.newest.size();
}

double rewind_ring_seconds(const RewindRing& ring)
{
    if (ring.entries.empty())
        return 0;
    return double(ring.entries.back().frame - ring.entries.front().frame) / kRewindFramesPerSecond;
}
