// The recordings on the mounted tape, as their headers describe them: what each is (BASIC,
// machine code, a screen), its name, where it loads, how long it is, whether it starts itself
// once loaded, and where on the tape it begins. A recording written by the ROM is ten lead-in
// bytes 0xD3, a 22-byte header, ten sync bytes 0xD6 and its data; a K7 is searched for them
// byte by byte, a sound tape's headers are read from its signal (media/tape_decode.h).
//
// The tape unit shows them one a line, and the kind and speed of the tape.
//
// Functions: tape_header_read, tape_recordings, tape_recordings_k7, tape_recording_line,
// tape_kind_text.
//
//   for (const TapeRecording& r : tape_recordings(m.tape, m.wav_tape))
//       if (r.type == kTapeTypeCode) ...   // r.start: where CLOAD puts it
//   tape_set_position(m, int32_t(r.at));   // the ROM's next CLOAD finds this one
//   std::string line = tape_recording_line(m.wav_tape, r);   // "0001  GAME    code   6000  1234"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TapeImage;
struct WavTape;

// File type bytes (the header's first byte).
constexpr uint8_t kTapeTypeBasic = 0x20; // a BASIC program (CSAVE)
constexpr uint8_t kTapeTypeCode = 'M';   // bytes of memory, machine code (CSAVEM)
constexpr uint8_t kTapeTypeScreen = 'S'; // the screen's text (CSAVES)
// Lead-in and header: the first bytes of a recording that say what it is.
constexpr int32_t kTapeHeaderEnd = 32;
// From a recording's first lead-in byte to its data block: lead-in, header, ten sync bytes.
constexpr int32_t kTapeDataOffset = 42;
constexpr int32_t kTapeNameMax = 6; // characters of a recording's name

struct TapeRecording {
    int64_t at;           // where it begins: a K7's offset of its first lead-in byte, a sound
                          // tape's sample at the start of its leader
    int32_t baud;         // a sound tape's speed read from its leader; 0 on a K7
    uint8_t type;         // file type byte (kTapeType...)
    std::string name;     // up to six characters, the tape's own bytes
    uint16_t start;       // load address: CLOAD puts machine code there
    uint16_t length;      // bytes of data
    std::string run_line; // the line the ROM RUNs once it is loaded (saved with a line number:
                          // it starts itself); empty when it does not
};

// The header at `bytes` (kTapeHeaderEnd bytes: ten lead-in bytes, then the header), found at
// `at`.
TapeRecording tape_header_read(const uint8_t* bytes, int64_t at);
// The recordings of a K7 held in `data`, in tape order, at most `most`: ten lead-in bytes, the
// 0x00 that ends the name field and the first and tenth sync bytes where a header has them.
std::vector<TapeRecording> tape_recordings_k7(const uint8_t* data, int32_t length,
                                              size_t most = SIZE_MAX);
// The recordings of the tape mounted in `tape` (a K7, or the sound tape `wav_tape`) in tape
// order, at most `most`; none without a tape.
std::vector<TapeRecording> tape_recordings(const TapeImage& tape, const WavTape& wav_tape,
                                           size_t most = SIZE_MAX);
// One line of the tape unit's list: where the counter reads at its start (a K7's blocks of 512
// bytes, a sound tape's seconds), its name, its kind (BASIC, code, screen, or the type byte in
// hexadecimal), its load address in hexadecimal and its length in bytes, in columns.
std::string tape_recording_line(const WavTape& wav_tape, const TapeRecording& r);
// The kind of the tape mounted and, for a sound tape, the speed of its first recording:
// "K7", "WAV  1200 baud", "FLAC"; empty without a tape.
std::string tape_kind_text(const TapeImage& tape, const WavTape& wav_tape);
