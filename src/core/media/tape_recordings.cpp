// Reading the headers of the recordings on a tape.
#include "media/tape_recordings.h"

#include <cstring>

#include "media/tape.h"
#include "media/tape_decode.h"
#include "media/wav_tape.h"

namespace {

// Offsets from a recording's first lead-in byte.
constexpr uint8_t kLeadIn = 0xD3;
constexpr uint8_t kSync = 0xD6;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kTypeOffset = 10; // file type byte
constexpr int32_t kNameOffset = 11; // up to six name characters
constexpr int32_t kNameMax = 6;
constexpr int32_t kNameEndOffset = 17; // 0x00 after the name
constexpr int32_t kRunLineOffset = 18; // up to five digits of the line to RUN, or 0x00
constexpr int32_t kRunLineMax = 5;
constexpr int32_t kStartOffset = 26;     // load address, little-endian
constexpr int32_t kLengthOffset = 28;    // bytes of data, little-endian
constexpr int32_t kFirstSyncOffset = 32; // first of the ten sync bytes
constexpr int32_t kLastSyncOffset = 41;  // tenth of the ten sync bytes

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

bool k7_recording_at(const uint8_t* data, int32_t length, int32_t i)
{
    if (i + kLastSyncOffset >= length)
        return false;
    for (int32_t k = 0; k < kLeadInCount; k++)
        if (data[i + k] != kLeadIn)
            return false;
    return data[i + kNameEndOffset] == 0x00 && data[i + kFirstSyncOffset] == kSync &&
           data[i + kLastSyncOffset] == kSync;
}

} // namespace

TapeRecording tape_header_read(const uint8_t* bytes, int64_t at)
{
    TapeRecording r{};
    r.at = at;
    r.type = bytes[kTypeOffset];
    const char* name = reinterpret_cast<const char*>(bytes + kNameOffset);
    r.name.assign(name, strnlen(name, kNameMax));
    // The ROM starts the recording itself when the field's first byte is not 0.
    const char* line = reinterpret_cast<const char*>(bytes + kRunLineOffset);
    r.run_line.assign(line, strnlen(line, kRunLineMax));
    r.start = le16(bytes + kStartOffset);
    r.length = le16(bytes + kLengthOffset);
    return r;
}

std::vector<TapeRecording> tape_recordings_k7(const uint8_t* data, int32_t length, size_t most)
{
    std::vector<TapeRecording> found;
    for (int32_t i = 0; data != nullptr && i + kLastSyncOffset < length && found.size() < most; i++)
        if (k7_recording_at(data, length, i))
            found.push_back(tape_header_read(data + i, i));
    return found;
}

std::vector<TapeRecording> tape_recordings(size_t most)
{
    if (!tape.mounted)
        return {};
    if (!wav_tape.mounted)
        return tape_recordings_k7(tape.data, tape.length, most);
    std::vector<TapeRecording> found;
    for (const SignalHeader& h : signal_headers(wav_tape.signal, kTapeHeaderEnd, most)) {
        if (h.bytes.size() < size_t(kTapeHeaderEnd))
            continue; // a header cut short: nothing to tell of it
        TapeRecording r = tape_header_read(h.bytes.data(), h.time / kSignalSubSteps);
        r.baud = signal_header_baud(wav_tape.signal, h);
        found.push_back(r);
    }
    return found;
}
