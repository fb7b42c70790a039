// The changes of the one-bit sound level noted with the cycle at which each happened, while the
// sound output fills a buffer: the machine then runs the buffer's time in one stretch and each
// sample is read back as the level at its own cycle, however the time was cut into calls.
//
// Functions: sound_edges_begin, sound_edges_note, sound_edges_end, sound_edges_level_at.
//
//   sound_edges_begin(m.sound_edges, m.machine.sound_level);
//   ... run the buffer's cycles; each change: sound_edges_note(m.sound_edges, cycle);
//   bool high = sound_edges_level_at(m.sound_edges, cursor, sample_cycle); // in cycle order
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SoundEdges {
    bool on = false;             // a buffer is being filled: changes are noted
    bool start_level = false;    // the level when the noting began
    std::vector<int64_t> cycles; // the cycle of each change, in order; levels alternate
};

// Starts noting, the level being `level` now.
inline void sound_edges_begin(SoundEdges& edges, bool level)
{
    edges.on = true;
    edges.start_level = level;
    edges.cycles.clear();
}

// The level changed at `cycle` (to the other one).
inline void sound_edges_note(SoundEdges& edges, int64_t cycle)
{
    if (edges.on)
        edges.cycles.push_back(cycle);
}

// Stops noting and forgets the changes.
inline void sound_edges_end(SoundEdges& edges)
{
    edges.on = false;
    edges.cycles.clear();
}

// The level at `cycle`: the changes at or before it counted. `cursor` (start at 0) walks the
// changes; calls come in increasing cycle order.
inline bool sound_edges_level_at(const SoundEdges& edges, size_t& cursor, int64_t cycle)
{
    while (cursor < edges.cycles.size() && edges.cycles[cursor] <= cycle)
        ++cursor;
    return edges.start_level != ((cursor & 1) != 0);
}
