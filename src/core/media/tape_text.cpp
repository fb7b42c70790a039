// What the tape unit dialog and the status bar show of the tape: the recordings found on it,
// its counter and its file name.
#include <cstdio>
#include <cstring>

#include "media/file_replace.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "media/wav_tape.h"

namespace {

// A recording starts with ten lead-in bytes, a 22-byte header and ten sync bytes.
constexpr uint8_t kLeadIn = 0xD3;
constexpr uint8_t kSync = 0xD6;
constexpr int32_t kLeadInCount = 10;
constexpr int32_t kTypeOffset = 10;      // file type byte
constexpr int32_t kNameOffset = 11;      // up to six name characters
constexpr int32_t kNameEndOffset = 17;   // 0x00 after the name
constexpr int32_t kFirstSyncOffset = 32; // first of the ten sync bytes
constexpr int32_t kLastSyncOffset = 41;  // tenth of the ten sync bytes
constexpr int32_t kNameMax = 6;

// Recordings are numbered in units of 500 bytes, the counter in blocks of 512.
constexpr int32_t kListUnit = 500;
constexpr int32_t kCounterUnit = 512;

// Byte i of the tape, or -1 beyond its end (which matches nothing).
int byte_at(int32_t i)
{
    return i < tape.length ? tape.data[i] : -1;
}

bool recording_at(int32_t i)
{
    for (int32_t k = 0; k < kLeadInCount; k++)
        if (byte_at(i + k) != kLeadIn)
            return false;
    return byte_at(i + kNameEndOffset) == 0x00 && byte_at(i + kFirstSyncOffset) == kSync &&
           byte_at(i + kLastSyncOffset) == kSync;
}

} // namespace

std::vector<std::string> tape_list_files()
{
    std::vector<std::string> lines;
    if (tape.data == nullptr || tape.length <= kFirstSyncOffset)
        return lines;
    for (int32_t i = 0; i < tape.length - kFirstSyncOffset; i++) {
        if (!recording_at(i))
            continue;
        const char* name = reinterpret_cast<const char*>(tape.data + i + kNameOffset);
        char line[64];
        std::snprintf(line, sizeof line, "%04d : %.*s\t%02x", i / kListUnit,
                      static_cast<int>(strnlen(name, kNameMax)), name, tape.data[i + kTypeOffset]);
        lines.emplace_back(line);
    }
    return lines;
}

std::string tape_file_name_part(const char* path)
{
    const char* slash = std::strrchr(path, kPathSeparator);
    return slash != nullptr ? std::string(slash + 1) : std::string();
}

std::string tape_counter_text()
{
    char text[32];
    if (wav_tape.mounted) {
        std::snprintf(text, sizeof text, "%04d", static_cast<int>(wav_tape_seconds()));
        return text;
    }
    std::snprintf(text, sizeof text, "%04d", tape.position / kCounterUnit);
    return text;
}

std::string tape_status_counter()
{
    if (!tape.mounted)
        return {};
    char text[48];
    if (wav_tape.mounted) {
        std::snprintf(text, sizeof text, "%.1f/%.1f s", wav_tape_seconds(),
                      wav_tape_length_seconds());
        return text;
    }
    std::snprintf(text, sizeof text, "%04d/%04d", tape.position / kCounterUnit,
                  tape.length / kCounterUnit);
    return text;
}

std::string tape_status_name()
{
    if (!tape.mounted)
        return {};
    const bool writable = tape.write_protected == 0 && file_may_write(tape.path);
    return (writable ? "(W) " : "(R) ") + tape_file_name_part(tape.path);
}
