// Recordings built in code as the ROM's CSAVE writes them, for tests that load them: ten
// lead-in bytes 0xD3, the 22-byte header (type, name, the line to RUN, load address, length,
// checksum), ten sync bytes 0xD6, the data and ten closing zeros; and a few bytes of machine
// code that show on the screen that they ran.
//
//   std::vector<uint8_t> k7 = k7_recording('M', "MC", 0x6000, kPrintsRan);
//   // CLOAD, then CALL 24576: the screen shows "RAN"
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace k7_test {

// LD A,'R' / RST 18h (the ROM's character output) / ... 'A' ... 'N' / RET.
inline const std::vector<uint8_t> kPrintsRan = {0x3E, 'R',  0xDF, 0x3E, 'A',
                                                0xDF, 0x3E, 'N',  0xDF, 0xC9};

// One recording of `type` named `name` (up to six characters) loading at `start`; `run_line`
// (up to five digits) makes it one that the ROM starts itself.
inline std::vector<uint8_t> k7_recording(uint8_t type, const char* name, uint16_t start,
                                         const std::vector<uint8_t>& data,
                                         const char* run_line = "")
{
    std::vector<uint8_t> k7(10 + 22 + 10 + data.size() + 10, 0x00);
    std::fill(k7.begin(), k7.begin() + 10, uint8_t(0xD3));
    uint8_t* header = k7.data() + 10;
    header[0] = type;
    std::memcpy(header + 1, name, std::min<size_t>(std::strlen(name), 6));
    std::memcpy(header + 8, run_line, std::min<size_t>(std::strlen(run_line), 5));
    uint16_t sum = 0; // the ROM's checksum: the data bytes added on 16 bits
    for (uint8_t b : data)
        sum = uint16_t(sum + b);
    const uint16_t words[3] = {start, uint16_t(data.size()), sum};
    for (int i = 0; i < 3; ++i) {
        header[16 + 2 * i] = uint8_t(words[i]);
        header[17 + 2 * i] = uint8_t(words[i] >> 8);
    }
    std::fill(k7.begin() + 32, k7.begin() + 42, uint8_t(0xD6));
    std::copy(data.begin(), data.end(), k7.begin() + 42);
    return k7;
}

} // namespace k7_test
