// tarvik-cli's conversions between K7 tapes and sound tapes.
#include "cli_conversions.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_report.h"
#include "media/file_replace.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_convert.h"
#include "system/sound_to_k7.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

constexpr double kProgressAfter = 3.0; // host seconds before the first progress line
constexpr double kProgressEvery = 2.0; // host seconds between progress lines

} // namespace

void print_conversion_progress(double seconds, double length)
{
    using clock = std::chrono::steady_clock;
    static const auto start = clock::now();
    static double next_progress = kProgressAfter;
    const double host = std::chrono::duration<double>(clock::now() - start).count();
    if (host < next_progress)
        return;
    say(message_fields(Msg::cli_conversion_progress,
                       {number(seconds, 0), number(length, 0), number(host, 1)}));
    next_progress = host + kProgressEvery;
}

// --k7-to-wav: the K7's bytes as the ROM writes them.
int convert_k7_to_wav(Vg5000& m, const Options& o)
{
    std::FILE* f = std::fopen(o.k7_to_wav[0], "rb");
    std::vector<uint8_t> k7;
    if (f != nullptr) {
        uint8_t buffer[65536];
        size_t n = 0;
        const size_t most = size_t(kTapeMaxLength);
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && k7.size() <= most)
            k7.insert(k7.end(), buffer, buffer + n);
        std::fclose(f);
    }
    if (f == nullptr || k7.size() > size_t(kTapeMaxLength))
        failure(message_fields(Msg::cli_cannot_read, {"--k7-to-wav", o.k7_to_wav[0]}));
    if (sound_file_kind(*m.front_end, o.k7_to_wav[0]) != SoundKind::not_sound)
        failure(message_fields(Msg::cli_sound_not_k7, {o.k7_to_wav[0]}));
    // Nothing to convert writes nothing: an existing file keeps what it holds.
    if (k7.empty())
        failure(message_fields(Msg::cli_conversion_found_nothing,
                               {"--k7-to-wav", o.k7_to_wav[0], o.k7_to_wav[1]}));
    const TapeSignal signal = k7_to_signal(k7, o.baud);
    errno = 0;
    if (!sound_file_write(o.k7_to_wav[1], signal))
        failure(cannot_write("--k7-to-wav", o.k7_to_wav[1]));
    say(message_fields(Msg::cli_k7_written_as_sound,
                       {std::to_string(k7.size()), number(double(signal.length) / signal.rate, 1),
                        o.baud == kBaud2400 ? "2400" : "1200", o.k7_to_wav[1]}));
    return 0;
}

// --wav-to-k7: the recording played into the ROM's lead-in search and read-byte routines.
int convert_wav_to_k7(Vg5000& m, const Options& o)
{
    std::vector<uint8_t> k7;
    int resyncs = 0;
    const int32_t refusal = wav_to_k7(m, o.wav_to_k7[0], k7, print_conversion_progress, &resyncs);
    if (refusal != 0)
        failure(std::string("--wav-to-k7: ") + o.wav_to_k7[0] + ": " + message_text(refusal));
    // A recording where the ROM found no program writes nothing: an existing K7 keeps its bytes.
    if (k7.empty())
        failure(message_fields(Msg::cli_conversion_found_nothing,
                               {"--wav-to-k7", o.wav_to_k7[0], o.wav_to_k7[1]}));
    tape_unload(m);
    const FilePiece piece = {k7.data(), k7.size()};
    errno = 0;
    if (!file_replace(o.wav_to_k7[1], &piece, 1))
        failure(cannot_write("--wav-to-k7", o.wav_to_k7[1]));
    std::string said =
        message_fields(Msg::cli_k7_read_from_sound, {std::to_string(k7.size()), o.wav_to_k7[1]});
    if (resyncs > 0)
        said += " " + message_fields(Msg::cli_bytes_skipped, {std::to_string(resyncs)});
    say(said);
    return 0;
}
