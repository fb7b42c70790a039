// The recordings on a K7 tape with their data.
#include "media/k7_recordings.h"

std::vector<K7Recording> k7_recordings(const std::vector<uint8_t>& tape)
{
    std::vector<K7Recording> found;
    size_t end_of_last = 0;
    for (const TapeRecording& h : tape_recordings_k7(tape.data(), int32_t(tape.size()))) {
        const size_t from = size_t(h.at) + kTapeDataOffset;
        // A header whose data would start past the tape's end is skipped, while one ending exactly
        // at it is kept with empty data.
        if (size_t(h.at) < end_of_last || from > tape.size())
            continue;
        const size_t to = from + h.length <= tape.size() ? from + h.length : tape.size();
        K7Recording r;
        r.offset = int32_t(h.at);
        r.type = h.type;
        r.name = h.name;
        r.start = h.start;
        r.cut = from + h.length > tape.size();
        r.data.assign(tape.begin() + std::ptrdiff_t(from), tape.begin() + std::ptrdiff_t(to));
        found.push_back(std::move(r));
        // Only a kept recording moves this mark, so a skipped header cannot hide the ones after
        // it.
        end_of_last = to;
    }
    return found;
}
