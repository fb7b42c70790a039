// Reading the headers of the recordings on a tape.
#include "media/tape_recordings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/tape.h"
#include "media/tape_decode.h"
#include "media/wav_tape.h"
#include "text/messages.h"

namespace {

// Offsets from a recording's first lead-in byte.
constexpr uint8_t kLeadIn = 0xD3;
constexpr uint8_t kSync = 0xD6;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kTypeOffset = 10; // file type byte
constexpr int32_t kNameOffset = 11; // up to six name characters
constexpr int32_t kNameMax = kTapeNameMax;
constexpr int32_t kNameEndOffset = 17; // 0x00 after the name
constexpr int32_t kRunLineOffset = 18; // up to five digits of the line to RUN, or 0x00
constexpr int32_t kRunLineMax = 5;
constexpr int32_t kStartOffset = 26;     // load address, little-endian
constexpr int32_t kLengthOffset = 28;    // bytes of data, little-endian
constexpr int32_t kFirstSyncOffset = 32; // first of the ten sync bytes
constexpr int32_t kLastSyncOffset = 41;  // tenth of the ten sync bytes

constexpr int32_t kCounterUnit = 512; // a K7's counter counts blocks of this many bytes
// The ROM's two speeds; a measured speed this close to one (a tape played a little fast or
// slow) is shown as it.
constexpr int32_t kTapeSpeeds[] = {1200, 2400};
constexpr int32_t kSpeedTolerancePercent = 8;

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

std::vector<TapeRecording> tape_recordings(const TapeImage& tape, const WavTape& wav_tape,
                                           size_t most)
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

std::string tape_recording_line(const WavTape& wav_tape, const TapeRecording& r)
{
    const int64_t counter = wav_tape.mounted && wav_tape.signal.rate > 0
                                ? r.at / wav_tape.signal.rate
                                : r.at / kCounterUnit;
    std::string kind;
    if (r.type == kTapeTypeBasic)
        kind = message_text(Msg::tape_kind_basic);
    else if (r.type == kTapeTypeCode)
        kind = message_text(Msg::tape_kind_code);
    else if (r.type == kTapeTypeScreen)
        kind = message_text(Msg::tape_kind_screen);
    else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", r.type);
        kind = hex;
    }
    // The name is the tape's own bytes: what is not printable ASCII shows as '?'.
    std::string name = r.name;
    for (char& c : name)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    char line[96];
    std::snprintf(line, sizeof line, "%04d  %-6s  %-6s %04X %5u", int(counter), name.c_str(),
                  kind.c_str(), r.start, r.length);
    return line;
}

std::string tape_kind_text(const TapeImage& tape, const WavTape& wav_tape)
{
    if (!tape.mounted)
        return std::string();
    if (!wav_tape.mounted)
        return "K7";
    // The sound file's kind by its name: WAV, FLAC, ...
    std::string kind;
    const char* dot = std::strrchr(tape.path, '.');
    const char* slash = std::strrchr(tape.path, '/');
    if (dot != nullptr && (slash == nullptr || dot > slash))
        for (const char* c = dot + 1; *c != 0; ++c)
            kind += char(std::toupper(static_cast<unsigned char>(*c)));
    const std::vector<TapeRecording> first = tape_recordings(tape, wav_tape, 1);
    if (first.empty() || first[0].baud <= 0)
        return kind;
    int32_t baud = first[0].baud;
    for (int32_t speed : kTapeSpeeds)
        if (std::abs(baud - speed) * 100 <= speed * kSpeedTolerancePercent)
            baud = speed;
    return kind + "  " + message_with(MsgWith::tape_speed_baud, std::to_string(baud));
}
