// The compact form of a snapshot input of the snapshot_load fuzz target. A whole snapshot is
// 66,349 bytes, nearly all of them RAM and video memory that the reader only copies; fuzzing
// such inputs spends its time moving, hashing and mutating those bytes. A compact input holds
// only the fields the reader checks, and a window of the memories, over a full template file:
//
//   "MRX!" | file bytes 0-27 (settings fields) | file bytes 65564-66348 (processor, video
//   registers, palette, flags, tape fields, paths) | window: offset (2 bytes, little-endian)
//   into the memories (file bytes 28-65563), count (1 byte), count bytes | the tape's bytes.
//
// An input cut short leaves the template's bytes in the rest. An input without the mark is
// the whole file as it stands (short files, damaged from their first byte).
//
//   std::vector<uint8_t> file = snapshot_expand(data, size, template_bytes);
//   std::vector<uint8_t> seed = snapshot_compact(file);   // the seed generator's side
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr char kCompactMark[4] = {'M', 'R', 'X', '!'};
constexpr size_t kCompactHead = 28;          // file bytes 0-27 come first
constexpr size_t kCompactMemories = 28;      // the RAM, then the video memory ...
constexpr size_t kCompactTail = 65564;       // ... up to the processor's block
constexpr size_t kCompactHeaderSize = 66349; // the snapshot header; the tape follows

inline bool snapshot_is_compact(const uint8_t* data, size_t size)
{
    return size >= sizeof kCompactMark && std::memcmp(data, kCompactMark, sizeof kCompactMark) == 0;
}

// The snapshot file an input stands for; `header` is a template of kCompactHeaderSize bytes.
inline std::vector<uint8_t> snapshot_expand(const uint8_t* data, size_t size,
                                            const std::vector<uint8_t>& header)
{
    if (!snapshot_is_compact(data, size))
        return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> file(header.begin(), header.begin() + kCompactHeaderSize);
    size_t at = sizeof kCompactMark;
    const auto take = [&](size_t to, size_t n) {
        const size_t k = n < size - at ? n : size - at;
        std::memcpy(file.data() + to, data + at, k);
        at += k;
    };
    take(0, kCompactHead);
    take(kCompactTail, kCompactHeaderSize - kCompactTail);
    if (size - at >= 3) {
        const size_t span = kCompactTail - kCompactMemories;
        const size_t offset = (data[at] | size_t(data[at + 1]) << 8) % span;
        const size_t count = data[at + 2];
        at += 3;
        take(kCompactMemories + offset, count < span - offset ? count : span - offset);
    }
    file.insert(file.end(), data + at, data + size);
    return file;
}

// The compact input of a whole snapshot file (its memories are left to the template).
inline std::vector<uint8_t> snapshot_compact(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> input(kCompactMark, kCompactMark + sizeof kCompactMark);
    if (file.size() < kCompactHeaderSize)
        return input;
    input.insert(input.end(), file.begin(), file.begin() + kCompactHead);
    input.insert(input.end(), file.begin() + kCompactTail, file.begin() + kCompactHeaderSize);
    input.insert(input.end(), {0, 0, 0});
    input.insert(input.end(), file.begin() + kCompactHeaderSize, file.end());
    return input;
}
