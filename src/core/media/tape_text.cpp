// What the tape unit dialog and the status bar show of the tape: the recordings found on it,
// its counter and its file name.
#include <cstdio>
#include <cstring>

#include "media/file_replace.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "media/tape_recordings.h"
#include "media/wav_tape.h"

namespace {

// Recordings are numbered in units of 500 bytes, the counter in blocks of 512.
constexpr int32_t kListUnit = 500;
// Must equal kCounterStep in tape_trap.cpp, which refreshes the display only when the position is
// a multiple of it; otherwise the number shown would lag behind the tape.
constexpr int32_t kCounterUnit = 512;

} // namespace

// Scans the K7 bytes only, so a sound tape's signal is not consulted; null data gives an empty
// list. A recording at offset 5000 is listed as 0010, though the counter reads 0009 there.
std::vector<std::string> tape_list_files(const TapeImage& tape)
{
    std::vector<std::string> lines;
    for (const TapeRecording& r : tape_recordings_k7(tape.data, tape.length)) {
        char line[64];
        std::snprintf(line, sizeof line, "%04d : %s\t%02x", int(r.at / kListUnit), r.name.c_str(),
                      r.type);
        lines.emplace_back(line);
    }
    return lines;
}

// A path without a separator gives an empty string, not the path itself.
std::string tape_file_name_part(const char* path)
{
    const char* slash = std::strrchr(path, kPathSeparator);
    return slash != nullptr ? std::string(slash + 1) : std::string();
}

std::string tape_counter_text(const TapeImage& tape, const WavTape& wav_tape)
{
    char text[32];
    if (wav_tape.mounted) {
        std::snprintf(text, sizeof text, "%04d", static_cast<int>(wav_tape_seconds(wav_tape)));
        return text;
    }
    // Rounds down: positions 0 to 511 read 0000, and 512 reads 0001.
    std::snprintf(text, sizeof text, "%04d", tape.position / kCounterUnit);
    return text;
}

std::string tape_status_counter(const TapeImage& tape, const WavTape& wav_tape)
{
    if (!tape.mounted)
        return {};
    char text[48];
    if (wav_tape.mounted) {
        std::snprintf(text, sizeof text, "%.1f/%.1f s", wav_tape_seconds(wav_tape),
                      wav_tape_length_seconds(wav_tape));
        return text;
    }
    std::snprintf(text, sizeof text, "%04d/%04d", tape.position / kCounterUnit,
                  tape.length / kCounterUnit);
    return text;
}

std::string tape_status_name(const TapeImage& tape)
{
    if (!tape.mounted)
        return {};
    // The conditions tape_write_byte checks before recording on an unmodified tape; a protected
    // tape's file is not asked.
    const bool writable = !tape.write_protected && file_may_write(tape.path);
    return (writable ? "(W) " : "(R) ") + tape_file_name_part(tape.path);
}
