// The command lines that load and start a tape's first recording.
#include "media/tape_autorun.h"

#include "media/tape_recordings.h"

std::string tape_autorun_text(const TapeImage& tape, const WavTape& wav_tape)
{
    const std::vector<TapeRecording> first = tape_recordings(tape, wav_tape, 1);
    if (first.empty())
        return std::string();
    const TapeRecording& r = first[0];
    if (!r.run_line.empty())
        return "CLOAD\r"; // the ROM runs it once loaded
    if (r.type == kTapeTypeBasic)
        return "CLOAD\rRUN\r";
    if (r.type == kTapeTypeCode)
        return "CLOAD\rCALL " + std::to_string(r.start) + "\r";
    return "CLOAD\r";
}
