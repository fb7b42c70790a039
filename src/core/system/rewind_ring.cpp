// The rewind ring: states as XOR deltas against the state before, compressed with LZ4, the
// picture by the cell rows drawn into.
#include "system/rewind_ring.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

#include "ef9345/screen_buffer.h"
#include "system/machine_state.h"
#include "system/vg5000.h"

namespace {

constexpr size_t kRowPixels = size_t(kScreenWidth) * kCellHeight; // pixels of one cell row
constexpr uint32_t kAllRows = (1u << kCellRows) - 1;

// out = a XOR b, n bytes (the pointers do not overlap: the loop goes in vector steps).
void xor_bytes(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
               size_t n)
{
    for (size_t i = 0; i < n; i++)
        out[i] = a[i] ^ b[i];
}

// out = kept XOR now, then kept = now: n pixels of a cell row.
void xor_take(uint32_t* __restrict out, uint32_t* __restrict kept, const uint32_t* __restrict now,
              size_t n)
{
    for (size_t i = 0; i < n; i++) {
        out[i] = kept[i] ^ now[i];
        kept[i] = now[i];
    }
}

// kept ^= x, n pixels.
void xor_back(uint32_t* __restrict kept, const uint32_t* __restrict x, size_t n)
{
    for (size_t i = 0; i < n; i++)
        kept[i] ^= x[i];
}

// scratch = a XOR b over the longer of the two, the shorter padded with zeros.
void xor_into(std::vector<uint8_t>& scratch, const std::vector<uint8_t>& a,
              const std::vector<uint8_t>& b)
{
    const size_t common = std::min(a.size(), b.size());
    scratch.resize(std::max(a.size(), b.size()));
    xor_bytes(scratch.data(), a.data(), b.data(), common);
    const std::vector<uint8_t>& longer = a.size() > b.size() ? a : b;
    std::copy(longer.begin() + std::ptrdiff_t(common), longer.end(),
              scratch.begin() + std::ptrdiff_t(common));
}

// The LZ4 of `bytes` bytes at `from`.
std::vector<uint8_t> pack(RewindRing& ring, const void* from, size_t bytes)
{
    ring.packed.resize(size_t(LZ4_compressBound(int(bytes))));
    const int n = LZ4_compress_default(static_cast<const char*>(from),
                                       reinterpret_cast<char*>(ring.packed.data()), int(bytes),
                                       int(ring.packed.size()));
    return std::vector<uint8_t>(ring.packed.begin(), ring.packed.begin() + std::max(n, 0));
}

// `bytes` bytes unpacked from `packed` into ring.scratch; false when they are not that many.
bool unpack(RewindRing& ring, const std::vector<uint8_t>& packed, size_t bytes)
{
    ring.scratch.resize(bytes);
    return LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()),
                               reinterpret_cast<char*>(ring.scratch.data()), int(packed.size()),
                               int(bytes)) == int(bytes);
}

size_t entry_bytes(const RewindEntry& e)
{
    return e.delta.size() + e.picture_delta.size();
}

// Drops the oldest entries beyond the ring's length and memory; the newest always stays.
void trim(RewindRing& ring)
{
    while (ring.entries.size() > 1) {
        const uint32_t span = ring.entries.back().frame - ring.entries.front().frame;
        if (span <= uint32_t(ring.keep_frames) && rewind_ring_bytes(ring) <= ring.memory_limit)
            break;
        ring.entries.pop_front();
        // The new oldest is rebuilt from the one after it: its own deltas are no longer needed.
        RewindEntry& oldest = ring.entries.front();
        ring.delta_bytes -= entry_bytes(oldest);
        std::vector<uint8_t>().swap(oldest.delta);
        std::vector<uint8_t>().swap(oldest.picture_delta);
    }
}

// ring.newest becomes the state before it, rebuilt through the newest entry's deltas, and that
// entry goes. False (nothing changed) when there is no state before or a delta is damaged.
bool drop_newest(RewindRing& ring)
{
    if (ring.entries.size() < 2)
        return false;
    const RewindEntry& last = ring.entries.back();
    const RewindEntry& before = ring.entries[ring.entries.size() - 2];
    const int rows = __builtin_popcount(last.rows);
    const size_t span = std::max(last.size, before.size);
    if (!unpack(ring, last.picture_delta, size_t(rows) * kRowPixels * 4))
        return false;
    const auto* x = reinterpret_cast<const uint32_t*>(ring.scratch.data());
    for (int row = 0; row < kCellRows; row++)
        if (last.rows & (1u << row)) {
            xor_back(ring.picture.data() + size_t(row) * kRowPixels, x, kRowPixels);
            x += kRowPixels;
        }
    if (!unpack(ring, last.delta, span))
        return false;
    ring.newest.resize(span, 0);
    ring.taken.resize(span);
    xor_bytes(ring.taken.data(), ring.newest.data(), ring.scratch.data(), span);
    ring.taken.resize(before.size);
    std::swap(ring.newest, ring.taken);
    ring.delta_bytes -= entry_bytes(last);
    ring.entries.pop_back();
    return true;
}

bool restore_newest(RewindRing& ring, Vg5000& m)
{
    machine_state_join(ring.newest, ring.entries.back().picture_at, ring.picture.data(),
                       ring.whole);
    return machine_state_restore(m, ring.whole.data(), ring.whole.size()) ==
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
    std::vector<uint32_t>().swap(ring.picture);
    ring.delta_bytes = 0;
}

bool rewind_ring_poll(RewindRing& ring, Vg5000& m)
{
    if (!ring.entries.empty() &&
        m.machine.irq_count - ring.entries.back().frame < uint32_t(ring.every_frames))
        return false;
    rewind_ring_capture(ring, m);
    return true;
}

void rewind_ring_capture(RewindRing& ring, Vg5000& m)
{
    const size_t picture_at = machine_state_write_apart(m, ring.taken);
    RewindEntry entry{m.machine.irq_count, uint32_t(ring.taken.size()), picture_at, {}, {}, 0};
    const uint32_t* pixels = m.screen.pixels;
    if (ring.entries.empty()) {
        ring.picture.assign(pixels, pixels + size_t(kScreenWidth) * kScreenHeight);
    } else {
        xor_into(ring.scratch, ring.taken, ring.newest);
        entry.delta = pack(ring, ring.scratch.data(), ring.scratch.size());
        // The cell rows drawn into: their XOR against the picture before, which they replace.
        entry.rows = m.screen.written_rows & kAllRows;
        ring.scratch.resize(size_t(__builtin_popcount(entry.rows)) * kRowPixels * 4);
        auto* x = reinterpret_cast<uint32_t*>(ring.scratch.data());
        for (int row = 0; row < kCellRows; row++)
            if (entry.rows & (1u << row)) {
                const size_t at = size_t(row) * kRowPixels;
                xor_take(x, ring.picture.data() + at, pixels + at, kRowPixels);
                x += kRowPixels;
            }
        entry.picture_delta = pack(ring, ring.scratch.data(), ring.scratch.size());
        ring.delta_bytes += entry_bytes(entry);
    }
    m.screen.written_rows = 0;
    std::swap(ring.newest, ring.taken);
    ring.entries.push_back(std::move(entry));
    trim(ring);
}

std::vector<uint8_t> rewind_ring_newest(RewindRing& ring)
{
    if (ring.entries.empty())
        return {};
    machine_state_join(ring.newest, ring.entries.back().picture_at, ring.picture.data(),
                       ring.whole);
    return ring.whole;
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
    return ring.delta_bytes + ring.newest.size() + ring.picture.size() * sizeof(uint32_t);
}

double rewind_ring_seconds(const RewindRing& ring)
{
    if (ring.entries.empty())
        return 0;
    return double(ring.entries.back().frame - ring.entries.front().frame) / kRewindFramesPerSecond;
}
