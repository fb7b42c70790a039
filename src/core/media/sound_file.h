// Sound files as tapes: recognising one by its content, reading it through libsndfile (WAV of
// every PCM kind and float, FLAC, ...) into a two-level TapeSignal, and writing a signal as
// an 8-bit unsigned mono WAV. A file is a sound file when it starts like one (RIFF/RF64 WAVE,
// AIFF; FLAC and Ogg too unless it is named .k7, as four bytes could begin any K7); a missing
// or empty file counts as a new sound tape when its name ends in .wav or .flac, so that a K7
// is never taken for a recording nor a recording for a K7.
//
// Functions: sound_file_kind, sound_file_read, sound_file_cut_short, sound_file_bytes,
// sound_file_write, sound_file_is_wav.
//
//   TapeSignal sig;
//   if (sound_file_kind(*m.front_end, path) == SoundKind::sound && sound_file_read(path, sig) == 0)
//   ... sound_file_write("out.wav", sig);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/front_end.h"
#include "media/tape_signal.h"

enum class SoundKind {
    not_sound, // anything else: a K7
    sound,     // content of a sound file (which may still be damaged)
    new_sound, // missing or empty, named .wav or .flac: a new recording
    damaged,   // named .wav or .flac but with content that is not a sound file
};

// Rates accepted when reading.
constexpr int32_t kSoundRateMin = 11025;
constexpr int32_t kSoundRateMax = 96000;
// Recordings shorter than this many milliseconds hold nothing a ROM could read.
constexpr int32_t kSoundMinMs = 100;
// Longest recording read: 2^31 - 1 samples would not fit the snapshot's position field.
constexpr int64_t kSoundMaxSamples = int64_t(60) * 60 * kSoundRateMax;
// Most level changes a recording may hold (an hour of tape at 2,400 baud holds a fifth of it):
// noise at full scale would change level at nearly every sample.
constexpr size_t kSoundMaxEdges = size_t(1) << 25;
// The rate and the two sample values of the WAVs this program writes.
constexpr int32_t kSoundWriteRate = 44100;
constexpr uint8_t kSoundHigh = 0xE0;
constexpr uint8_t kSoundLow = 0x20;

// How `path` is to be mounted. A rewrite of the file cut by a kill is completed first
// (media/file_journal.h), so that the tape is read as it was meant to be written.
SoundKind sound_file_kind(const FrontEnd& front_end, const char* path);
// Reads and conditions the whole file (stereo and more: channels mixed). Returns 0, or the
// message number of the refusal with `out` left empty: 190 unreadable or damaged, 191 rate
// outside kSoundRateMin-kSoundRateMax, 192 too short, 193 too long. The desktop and the
// headless runner read through libsndfile (sound_decode.cpp), the web page through the
// browser's decoder (src/web).
int32_t sound_file_read(const char* path, TapeSignal& out);
// True for a RIFF file whose data chunk runs past the end of the file: cut short, e.g. by a
// copy that failed, which a decoder would read the part left of without a word.
bool sound_file_cut_short(const char* path);
// The bytes of a WAV file holding `s` as 8-bit unsigned mono at s.rate.
std::vector<uint8_t> sound_file_bytes(const TapeSignal& s);
// Writes sound_file_bytes(s) to `path` through a temporary file; true when written.
bool sound_file_write(const char* path, const TapeSignal& s);
// True when `path` is named .wav (in any case): the kind of file sound_file_write writes, so that
// a recording on it may be written whole again.
bool sound_file_is_wav(const char* path);
