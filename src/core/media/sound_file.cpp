// Recognising sound files and writing the 8-bit WAVs of the tape unit.
#include "media/sound_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include <sys/stat.h>

#include "media/byte_order.h"
#include "media/file_journal.h"
#include "media/file_replace.h"
#include "text/message_id.h"

namespace {

constexpr int kWavHeaderSize = 44;  // RIFF header, format chunk, data chunk header
constexpr int kRiffHeaderSize = 12; // "RIFF", the RIFF size, "WAVE"
constexpr int kChunkHeaderSize = 8; // a chunk's name and its size

bool has_extension(const char* path, const char* extension)
{
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && strcasecmp(dot, extension) == 0;
}

bool has_sound_extension(const char* path)
{
    return has_extension(path, ".wav") || has_extension(path, ".flac");
}

} // namespace

// A RIFF file whose data chunk runs past the end of the file: cut short, e.g. by a copy that
// failed (libsndfile would read the part that is left without a word). The data chunk's own
// size decides, not the RIFF size: some tape tools write a RIFF size a few bytes larger than
// the file while the chunks are whole. A data size of 0 or 0xFFFFFFFF is the mark of a
// recorder that never came back to write it (or of RF64, whose sizes are elsewhere); a file
// whose chunks end before a data chunk is left to libsndfile to judge.
bool sound_file_cut_short(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    uint8_t head[kRiffHeaderSize] = {};
    bool cut = false;
    if (std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
        std::fseek(f, 0, SEEK_END) == 0) {
        const long file_size = std::ftell(f);
        int64_t at = kRiffHeaderSize; // the first chunk, after "RIFF", its size and "WAVE"
        uint8_t chunk[kChunkHeaderSize];
        while (at + kChunkHeaderSize <= file_size && std::fseek(f, long(at), SEEK_SET) == 0 &&
               std::fread(chunk, 1, sizeof chunk, f) == sizeof chunk) {
            const uint32_t size = get_le32(chunk + 4);
            if (std::memcmp(chunk, "data", 4) == 0) {
                cut = size != 0 && size != 0xFFFFFFFFu &&
                      at + kChunkHeaderSize + int64_t(size) > int64_t(file_size);
                break;
            }
            at += kChunkHeaderSize + int64_t(size) + (size & 1); // chunks are padded to even
        }
    }
    std::fclose(f);
    return cut;
}

SoundKind sound_file_kind(const FrontEnd& front_end, const char* path)
{
    // Every tape is first judged here: a rewrite of it that a kill cut is completed first.
    file_journal_recover(front_end, path);
    struct stat st {};
    if (stat(path, &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0))
        return has_sound_extension(path) ? SoundKind::new_sound : SoundKind::not_sound;
    if (!S_ISREG(st.st_mode))
        return SoundKind::not_sound; // a directory or a device is no tape of either kind
    uint8_t head[12] = {};
    size_t got = 0;
    if (std::FILE* f = std::fopen(path, "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    const bool riff = got == 12 &&
                      (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0) &&
                      std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff =
        got == 12 && std::memcmp(head, "FORM", 4) == 0 &&
        (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    // Four bytes alone are no proof against a file named as a K7, which may hold any bytes.
    const bool short_mark =
        got >= 4 && (std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "OggS", 4) == 0);
    if (riff || aiff || (short_mark && !has_extension(path, ".k7")))
        return SoundKind::sound;
    // A name that promises sound but content that is not: never read as a K7.
    if (has_sound_extension(path) || (got >= 4 && std::memcmp(head, "RIFF", 4) == 0))
        return SoundKind::damaged;
    return SoundKind::not_sound;
}

std::vector<uint8_t> sound_file_bytes(const TapeSignal& s)
{
    const auto data_size = uint32_t(s.length);
    const uint32_t padding = data_size & 1; // chunks are padded to an even size
    uint8_t h[kWavHeaderSize];
    std::memcpy(h, "RIFF", 4);
    put_le32(h + 4, 36 + data_size + padding);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le32(h + 16, 16); // format chunk size
    put_le16(h + 20, 1);  // PCM
    put_le16(h + 22, 1);  // mono
    put_le32(h + 24, uint32_t(s.rate));
    put_le32(h + 28, uint32_t(s.rate)); // bytes per second
    put_le16(h + 32, 1);                // bytes per frame
    put_le16(h + 34, 8);                // bits per sample
    std::memcpy(h + 36, "data", 4);
    put_le32(h + 40, data_size);
    std::vector<uint8_t> bytes(h, h + kWavHeaderSize);
    const std::vector<uint8_t> samples = signal_render(s, kSoundLow, kSoundHigh);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    if (padding)
        bytes.push_back(0x80);
    return bytes;
}

bool sound_file_write(const char* path, const TapeSignal& s)
{
    const std::vector<uint8_t> bytes = sound_file_bytes(s);
    const FilePiece piece = {bytes.data(), bytes.size()};
    return file_replace(path, &piece, 1);
}

bool sound_file_is_wav(const char* path)
{
    const size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".wav") == 0;
}
