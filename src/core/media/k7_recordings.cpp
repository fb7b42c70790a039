// The recordings on a K7 tape, read from its bytes.
#include "media/k7_recordings.h"

#include <cstring>

namespace {

constexpr uint8_t kLeadIn = 0xD3;
constexpr uint8_t kSync = 0xD6;
constexpr size_t kLeadInCount = 10;
constexpr size_t kTypeOffset = 10;      // the type byte
constexpr size_t kNameOffset = 11;      // up to six name characters
constexpr size_t kNameEndOffset = 17;   // 0x00 after the name
constexpr size_t kStartOffset = 26;     // load address, low byte first
constexpr size_t kLengthOffset = 28;    // data length, low byte first
constexpr size_t kFirstSyncOffset = 32; // first of the ten sync bytes
constexpr size_t kDataOffset = 42;      // the data block, after the ten sync bytes
constexpr size_t kNameMax = 6;

bool header_at(const std::vector<uint8_t>& t, size_t i)
{
    if (i + kDataOffset > t.size())
        return false;
    for (size_t k = 0; k < kLeadInCount; ++k)
        if (t[i + k] != kLeadIn || t[i + kFirstSyncOffset + k] != kSync)
            return false;
    return t[i + kNameEndOffset] == 0x00;
}

} // namespace

std::vector<K7Recording> k7_recordings(const std::vector<uint8_t>& tape)
{
    std::vector<K7Recording> found;
    size_t i = 0;
    while (i + kDataOffset <= tape.size()) {
        if (!header_at(tape, i)) {
            ++i;
            continue;
        }
        K7Recording r;
        r.offset = static_cast<int32_t>(i);
        r.type = tape[i + kTypeOffset];
        const char* name = reinterpret_cast<const char*>(tape.data() + i + kNameOffset);
        r.name.assign(name, strnlen(name, kNameMax));
        r.start = static_cast<uint16_t>(tape[i + kStartOffset] | tape[i + kStartOffset + 1] << 8);
        const size_t length = tape[i + kLengthOffset] | tape[i + kLengthOffset + 1] << 8;
        const size_t from = i + kDataOffset;
        const size_t to = from + length <= tape.size() ? from + length : tape.size();
        r.cut = from + length > tape.size();
        r.data.assign(tape.begin() + static_cast<std::ptrdiff_t>(from),
                      tape.begin() + static_cast<std::ptrdiff_t>(to));
        found.push_back(std::move(r));
        i = to;
    }
    return found;
}
