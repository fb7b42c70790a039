// The command lines that load and start a tape's first recording.
#include "media/tape_autorun.h"

#include "media/tape.h"

namespace {

constexpr int32_t kLeadIn = 0xD3;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kTypeOffset = 10;      // file type byte, after the lead-in
constexpr int32_t kAddressOffset = 26;   // load address, little-endian
constexpr int32_t kHeaderEnd = 32;       // lead-in and header

// Offset of the first recording: ten lead-in bytes followed by a header; -1 when none.
int32_t first_recording()
{
    for (int32_t i = 0; i + kHeaderEnd <= tape.length; ++i) {
        int32_t k = 0;
        while (k < kLeadInCount && tape.data[i + k] == kLeadIn)
            ++k;
        if (k == kLeadInCount && tape.data[i + kTypeOffset] != kLeadIn)
            return i;
    }
    return -1;
}

} // namespace

std::string tape_autorun_text()
{
    if (!tape.mounted || tape.data == nullptr)
        return std::string();
    const int32_t at = first_recording();
    if (at < 0)
        return std::string();
    if (tape.data[at + kTypeOffset] == kTapeTypeBasic)
        return "CLOAD\rRUN\r";
    const int address = tape.data[at + kAddressOffset] | (tape.data[at + kAddressOffset + 1] << 8);
    return "CLOADM\rCALL " + std::to_string(address) + "\r";
}
