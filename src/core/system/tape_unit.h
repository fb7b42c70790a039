// The tape unit of a machine: mounting a K7 (media/tape.h) or a sound tape (media/wav_tape.h),
// unmounting it, writing a recording back to its file and moving the tape. These work on the
// whole machine: the tape's records, the cassette line (a sound tape's motor makes the
// scheduler step instruction by instruction), the ROM's tape patches (which follow the kind of
// tape through Vg5000.on_tape_kind_change), the clock and the front end.
//
// Functions: tape_load, tape_load_path, tape_unload, tape_flush, tape_set_position,
// tape_mount_sound_at, tape_drop_sound, tape_write_back_when_quiet, wav_tape_set_sample,
// wav_tape_set_seconds.
//
//   tape_load_path(m, "/home/me/game.k7");  // mount a chosen file (created empty when missing)
//   tape_set_position(m, 0);                // rewind
//   tape_flush(m);                          // write a modified tape back to its file
#pragma once

#include <cstdint>

struct Vg5000;

// Flushes, then mounts the file named in m.tape.path from its start (the hard reset's false).
// A file that cannot be read leaves the unit empty; when `interactive`, warning
// Msg::tape_open_error is posted. When the flush fails, the bytes in memory are kept (rewound)
// instead of re-reading the file.
void tape_load(Vg5000& m, bool interactive);
// The interactive mount once the user has chosen `path`: flush, unmount, the file created empty
// when it does not exist, then mounted as by tape_load(m, true) (warning Msg::tape_open_error
// when it cannot be read), writable unless this user may not write the file or another program
// holds its lock. Returns false, changing nothing, when the tape in the unit is modified and
// could not be written back: the caller reports it (Msg::file_write_error with m.tape.path).
bool tape_load_path(Vg5000& m, const char* path);
// Mounts the sound file `path` (a copy of the argument is taken) at sample `sample`, in place
// of what the unit holds, which is not flushed (a snapshot's restore): write-protected, and
// written back only once the user has agreed (WriteBack::ask); an empty .wav is a new tape
// again. Returns false, leaving the unit empty, when the file is missing or not a readable
// recording.
bool tape_mount_sound_at(Vg5000& m, const char* path, int64_t sample);
// Forgets a mounted sound tape without writing it (the K7 fields are left to the caller).
void tape_drop_sound(Vg5000& m);
// Flushes, then empties the unit (write protection back on). Returns false, keeping the tape
// mounted, when its modified bytes could not be written back (the caller reports it as above).
// A write-back the user declined does not keep it: those bytes are forgotten.
bool tape_unload(Vg5000& m);
// Writes a modified tape back to its file. Returns true when nothing is left unwritten; false
// when the write failed or was declined (modified stays set and a later flush tries again).
// A file that has become read-only posts warning Msg::tape_file_read_only (and fails); a file
// rewritten in place, its directory taking no new file, posts warning Msg::tape_written_in_place.
bool tape_flush(Vg5000& m);
// Called by the front ends between runs of the machine: once a recording has ended
// (kTapeQuietSeconds of quiet up to Machine.cycle_clock `clock`), writes a modified tape back to
// its file as tape_flush does, but never asks: a file the user has not agreed to is left for the
// flush. A failed write posts warning Msg::tape_quiet_write_failed (Msg::tape_file_read_only
// for a read-only file) and is not tried again before the next recording. Returns true when it
// wrote the file.
bool tape_write_back_when_quiet(Vg5000& m, int64_t clock);
// Moves the tape to n, clamped to 0 .. length (a sound tape: to sample n).
void tape_set_position(Vg5000& m, int32_t n);
// Moves a sound tape to sample n, clamped to the tape, having followed the motor up to now; a
// recording in progress ends there.
void wav_tape_set_sample(Vg5000& m, int64_t n);
// Moves a sound tape to `seconds`, clamped to the tape.
void wav_tape_set_seconds(Vg5000& m, double seconds);
