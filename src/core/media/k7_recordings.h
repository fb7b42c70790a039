// The recordings on a K7 tape, read from its bytes: each one's header (ten lead-in bytes 0xD3,
// its type, its name, where it loads, its length and checksum, ten sync bytes 0xD6) and the
// data block after it. BASIC writes a program as type 0x20, its data the program's lines as
// they are in memory.
//
// Functions: k7_recordings.
//
//   for (const K7Recording& r : k7_recordings(bytes))
//       if (r.type == kK7BasicType) use(r.data);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t kK7BasicType = 0x20; // the type byte of a BASIC program's recording

// A recording's header, from its first byte: ten lead-in bytes, a 22-byte header, ten sync
// bytes, then the data block.
constexpr uint8_t kK7LeadIn = 0xD3;
constexpr uint8_t kK7Sync = 0xD6;
constexpr int32_t kK7LeadInCount = 10;
constexpr int32_t kK7TypeOffset = 10;      // the type byte
constexpr int32_t kK7NameOffset = 11;      // up to six name characters
constexpr int32_t kK7NameEndOffset = 17;   // 0x00 after the name
constexpr int32_t kK7StartOffset = 26;     // load address, low byte first
constexpr int32_t kK7LengthOffset = 28;    // data length, low byte first
constexpr int32_t kK7FirstSyncOffset = 32; // first of the ten sync bytes
constexpr int32_t kK7LastSyncOffset = 41;  // tenth of the ten sync bytes
constexpr int32_t kK7DataOffset = 42;      // the data block
constexpr int32_t kK7NameMax = 6;

struct K7Recording {
    int32_t offset;            // where its header starts on the tape
    uint8_t type;              // the header's type byte
    std::string name;          // up to six characters
    uint16_t start;            // the address it loads at
    std::vector<uint8_t> data; // the data block (what the tape holds of it)
    bool cut;                  // the tape ends before the length the header gives
};

// Every recording on the tape, in order.
std::vector<K7Recording> k7_recordings(const std::vector<uint8_t>& tape);
