// The sound tape: a recording (WAV, FLAC, ...) in the tape unit, played into the cassette
// input in emulated time while the motor runs, so that the ROM's own routines read it; and
// the new sound tape, on which the ROM's own output is recorded while CSAVE runs. The file is
// read whole when mounted and conditioned to two levels (tape_signal.h); a recorded tape is
// written back whole (8-bit WAV) when the tape is flushed; recording replaces what followed the
// position, as on a cassette. Only a new tape or a WAV is recorded on (a FLAC or AIFF is never
// written over). While a sound tape is mounted the ROM's cassette routines run unpatched.
//
// Functions: wav_tape_follow, wav_tape_level_now (the cassette line's), wav_tape_take,
// wav_tape_release, wav_tape_flush (the tape unit's), tape_wants_turbo, wav_tape_moving,
// wav_tape_sample, wav_tape_seconds, wav_tape_length_seconds, wav_tape_level_percent,
// wav_tape_position_text. Moving the tape and recording on it: system/tape_unit.h,
// system/cassette_port.h.
//
//   if (tape_wants_turbo(m.wav_tape, m.cassette)) run_flat_out();   // while a recording plays
//   wav_tape_set_seconds(m, 0);                        // rewind (system/tape_unit.h)
//   std::string t = wav_tape_position_text(m.wav_tape);  // "0012.5 s / 0180.0 s"
#pragma once

#include <cstdint>
#include <string>

#include "media/cassette.h"
#include "media/tape_signal.h"

struct WavTape {
    bool mounted = false;     // the unit holds a sound tape (TapeImage.path names its file)
    bool recordable = false;  // a new tape or a WAV, which the ROM may record on
    bool modified = false;    // recorded samples are not yet in the file
    bool recording = false;   // the ROM's output is recorded (motor on, since its first pulse)
    bool refused = false;     // the refusal to record was said during this run of the motor
    int64_t time = 0;         // position on the tape, 1/256 sample (kSignalSubSteps)
    int64_t synced_clock = 0; // Machine.cycle_clock up to which the position has followed the
                              // motor
    int64_t cycle_rest = 0;   // cycles x rate x 256 not yet amounting to a step of `time`
    TapeSignal signal;        // the tape's signal, two-level
    SignalCursor cursor;      // where playing is in signal.edges
};

struct FrontEnd;
struct MachineConfig;

// Moves the tape to emulated time `clock` (Machine.cycle_clock): while the cassette line's
// motor runs, by the samples that much time holds at the configured processor clock (the tape
// unit's counter refreshed on the way).
void wav_tape_follow(WavTape& wav_tape, const CassetteLine& cassette, const MachineConfig& config,
                     const FrontEnd& front_end, int64_t clock);
// The level at the position: the recorded data line while recording, else the played-back
// signal.
bool wav_tape_level_now(WavTape& wav_tape, const CassetteLine& cassette);
// The position in whole samples.
int64_t wav_tape_sample(const WavTape& wav_tape);
// Mounts `s` at position 0, having followed the motor up to `clock` (the caller has set
// TapeImage.path and mounted, and makes the cassette line follow). `recordable`: a new tape or
// a WAV.
void wav_tape_take(WavTape& wav_tape, TapeSignal&& s, bool recordable, int64_t clock);
// Empties the sound tape (the caller flushes first, and makes the cassette line follow).
void wav_tape_release(WavTape& wav_tape);
// Writes a modified new tape to `path` (a recording in progress: its length up to now, at the
// data line's level); true when nothing is left unwritten.
bool wav_tape_flush(WavTape& wav_tape, const CassetteLine& cassette, const char* path);
// True while a sound tape plays or records (the motor runs): a front end may then run the
// machine as fast as it can (the desktop does unless the user wants to hear the tape).
bool tape_wants_turbo(const WavTape& wav_tape, const CassetteLine& cassette);
// True while the motor moves a sound tape that records, or plays with sound still ahead: the
// ROM is then busy with the tape, not with the keyboard.
bool wav_tape_moving(const WavTape& wav_tape, const CassetteLine& cassette);
// Position and length in seconds.
double wav_tape_seconds(const WavTape& wav_tape);
double wav_tape_length_seconds(const WavTape& wav_tape);
// The recording's peak level around the position, 0-100.
int32_t wav_tape_level_percent(const WavTape& wav_tape);
// "%06.1f s / %06.1f s": position and length.
std::string wav_tape_position_text(const WavTape& wav_tape);
