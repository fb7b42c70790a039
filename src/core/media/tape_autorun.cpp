// The command lines that load and start a tape's first recording.
#include "media/tape_autorun.h"

#include "media/tape.h"
#include "media/tape_decode.h"
#include "media/wav_tape.h"

namespace {

constexpr int32_t kLeadIn = 0xD3;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kTypeOffset = 10;    // file type byte, after the lead-in
constexpr int32_t kAddressOffset = 26; // load address, little-endian
constexpr int32_t kHeaderEnd = 32;     // lead-in and header

// Offset of the first recording: ten lead-in bytes followed by a header; -1 when none.
int32_t first_recording(const uint8_t* data, int32_t length)
{
    for (int32_t i = 0; i + kHeaderEnd <= length; ++i) {
        int32_t k = 0;
        while (k < kLeadInCount && data[i + k] == kLeadIn)
            ++k;
        if (k == kLeadInCount && data[i + kTypeOffset] != kLeadIn)
            return i;
    }
    return -1;
}

std::string autorun_of(const uint8_t* data, int32_t length)
{
    const int32_t at = first_recording(data, length);
    if (at < 0)
        return std::string();
    if (data[at + kTypeOffset] == kTapeTypeBasic)
        return "CLOAD\rRUN\r";
    const int address = data[at + kAddressOffset] | (data[at + kAddressOffset + 1] << 8);
    return "CLOADM\rCALL " + std::to_string(address) + "\r";
}

} // namespace

std::string tape_autorun_text()
{
    if (!tape.mounted)
        return std::string();
    if (wav_tape.mounted) { // the header read from the sound, from the tape's start
        const std::vector<uint8_t> bytes = signal_first_bytes(wav_tape.signal, kHeaderEnd);
        return autorun_of(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    if (tape.data == nullptr)
        return std::string();
    return autorun_of(tape.data, tape.length);
}
