// The machine's recent past, for going back a few seconds: the machine's whole state taken
// every `every_frames` frames (50 Hz interrupts) and kept for `keep_frames`, each state stored
// as the XOR of it and the state before, compressed with LZ4 (two states a few frames apart
// differ in few bytes, so the XOR is mostly zeros). The picture, most of a state's bytes, is
// kept apart: only the cell rows drawn into since the state before are compared
// (ScreenBuffer.written_rows). The newest state is kept whole; stepping back rebuilds the one
// before from it. The memory held (deltas and the newest state) stays within `memory_limit`:
// the oldest states go first.
//
// Functions: rewind_ring_configure, rewind_ring_clear, rewind_ring_poll, rewind_ring_capture,
// rewind_ring_step_back, rewind_ring_back_frames, rewind_ring_newest, rewind_ring_bytes,
// rewind_ring_seconds.
//
//   RewindRing ring;                       // defaults: every 10 frames, 60 s, 32 MB
//   rewind_ring_poll(ring, m);             // between runs of the machine: takes a state when due
//   rewind_ring_back_frames(ring, m, 250); // m becomes the state of 5 s ago
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct Vg5000;

inline constexpr int32_t kRewindEveryFrames = 10; // default: a state every 10 frames
inline constexpr int32_t kRewindSeconds = 60;     // default: 60 s kept
inline constexpr int32_t kRewindMemoryMb = 32;    // default: at most 32 MB held
inline constexpr int32_t kRewindFramesPerSecond = 50;

// One state of the ring.
struct RewindEntry {
    uint32_t frame;    // Machine.irq_count when it was taken
    uint32_t size;     // bytes of the state less its picture
    size_t picture_at; // where the picture goes in them
    // LZ4 of this state (less its picture) XOR the one before it (the shorter padded with
    // zeros), then of the cell rows `rows` of its picture XOR those of the one before; empty
    // for the oldest entry, which is rebuilt from the one after it.
    std::vector<uint8_t> delta;
    std::vector<uint8_t> picture_delta;
    uint32_t rows = 0;
};

struct RewindRing {
    bool on = false;                                               // the program polls it
    int32_t every_frames = kRewindEveryFrames;                     // frames between two states
    int32_t keep_frames = kRewindSeconds * kRewindFramesPerSecond; // frames kept back
    size_t memory_limit = size_t(kRewindMemoryMb) << 20;           // bytes held at most
    std::deque<RewindEntry> entries;                               // oldest first
    std::vector<uint8_t> newest;   // the newest entry's state less its picture
    std::vector<uint32_t> picture; // and its picture
    size_t delta_bytes = 0;        // the deltas' bytes together
    std::vector<uint8_t> taken;    // the state being taken
    std::vector<uint8_t> scratch;  // the XOR being compressed or decompressed
    std::vector<uint8_t> packed;   // the compressor's output before it is kept
    std::vector<uint8_t> whole;    // a state joined whole for a restore
};

// Sets the ring's period, length (seconds) and memory limit (MB), the values taken into sane
// ranges (1-500 frames, 1-600 s, 4-1024 MB); entries beyond the new bounds go.
void rewind_ring_configure(RewindRing& ring, int32_t every_frames, int32_t seconds,
                           int32_t memory_mb);
// Forgets every state (a reset, a state loaded: the past is another machine's).
void rewind_ring_clear(RewindRing& ring);
// Takes m's state when none was taken yet or every_frames frames have passed since the newest.
// Returns true when it took one. (Taking a state clears m.screen.written_rows.)
bool rewind_ring_poll(RewindRing& ring, Vg5000& m);
// Takes m's state now.
void rewind_ring_capture(RewindRing& ring, Vg5000& m);
// The newest state as machine_state_bytes gives it.
std::vector<uint8_t> rewind_ring_newest(RewindRing& ring);
// m becomes the newest state but one (or the newest when m has left it: at least a frame
// ran since), which stays as the newest; false when there is nothing before (m unchanged).
bool rewind_ring_step_back(RewindRing& ring, Vg5000& m);
// m becomes the newest state taken at least `frames` frames before m's present frame (the
// oldest when none is that old); the newer ones go. False when the ring is empty or the
// restore was refused (m unchanged).
bool rewind_ring_back_frames(RewindRing& ring, Vg5000& m, int32_t frames);
// The bytes the ring holds.
size_t rewind_ring_bytes(const RewindRing& ring);
// The emulated seconds between the oldest and the newest state.
double rewind_ring_seconds(const RewindRing& ring);
