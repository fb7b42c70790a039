// The recordings on a K7 tape with their data: each one's header, as tape_recordings_k7 reads
// it (media/tape_recordings.h), and the data block after it. BASIC writes a program as type
// kTapeTypeBasic, its data the program's lines as they are in memory.
//
// Functions: k7_recordings.
//
//   for (const K7Recording& r : k7_recordings(bytes))
//       if (r.type == kTapeTypeBasic) use(r.data);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/tape_recordings.h"

struct K7Recording {
    int32_t offset;            // where its first lead-in byte is on the tape
    uint8_t type;              // the header's type byte (kTapeType...)
    std::string name;          // up to six characters
    uint16_t start;            // the address it loads at
    std::vector<uint8_t> data; // the data block (what the tape holds of it)
    bool cut;                  // the tape ends before the length the header gives
};

// Every recording on the tape, in order; a header found inside the data of the one before is
// that recording's bytes, not another recording.
std::vector<K7Recording> k7_recordings(const std::vector<uint8_t>& tape);
