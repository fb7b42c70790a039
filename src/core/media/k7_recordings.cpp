// The recordings on a K7 tape, read from its bytes.
#include "media/k7_recordings.h"

#include <cstring>

namespace {

bool header_at(const std::vector<uint8_t>& t, size_t i)
{
    if (i + kK7DataOffset > t.size())
        return false;
    for (size_t k = 0; k < size_t(kK7LeadInCount); ++k)
        if (t[i + k] != kK7LeadIn || t[i + kK7FirstSyncOffset + k] != kK7Sync)
            return false;
    return t[i + kK7NameEndOffset] == 0x00;
}

} // namespace

std::vector<K7Recording> k7_recordings(const std::vector<uint8_t>& tape)
{
    std::vector<K7Recording> found;
    size_t i = 0;
    while (i + kK7DataOffset <= tape.size()) {
        if (!header_at(tape, i)) {
            ++i;
            continue;
        }
        K7Recording r;
        r.offset = static_cast<int32_t>(i);
        r.type = tape[i + kK7TypeOffset];
        const char* name = reinterpret_cast<const char*>(tape.data() + i + kK7NameOffset);
        r.name.assign(name, strnlen(name, kK7NameMax));
        r.start =
            static_cast<uint16_t>(tape[i + kK7StartOffset] | tape[i + kK7StartOffset + 1] << 8);
        const size_t length = tape[i + kK7LengthOffset] | tape[i + kK7LengthOffset + 1] << 8;
        const size_t from = i + kK7DataOffset;
        const size_t to = from + length <= tape.size() ? from + length : tape.size();
        r.cut = from + length > tape.size();
        r.data.assign(tape.begin() + static_cast<std::ptrdiff_t>(from),
                      tape.begin() + static_cast<std::ptrdiff_t>(to));
        found.push_back(std::move(r));
        i = to;
    }
    return found;
}
