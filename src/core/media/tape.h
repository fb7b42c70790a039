// The K7 tape: a file of the raw bytes the ROM's cassette routines write, held in memory while
// mounted. The ROM traps read and write it a byte at a time; the user mounts, unmounts and
// moves it; the file is rewritten (through a temporary file) when a recording has ended (the
// tape quiet for kTapeQuietSeconds of emulated time) and when the tape is flushed.
//
// A tape the user opens is writable unless its file is read-only; one the user never chose (named
// by a snapshot or by a settings file from another folder) is mounted protected. While a tape is
// writable its file holds an advisory lock (flock): a second program mounting it gets it
// protected, with warning Msg::tape_in_use.
//
// A sound file (WAV, FLAC) is mounted as a sound tape instead (wav_tape.h): TapeImage then
// names it and holds no bytes, and a damaged one is refused with its message, changing nothing.
//
// Functions: tape_find_sync, tape_write_byte, tape_read_byte (the traps), tape_load,
// tape_load_path, tape_unload, tape_flush, tape_set_position, tape_mount_sound_at,
// tape_drop_sound, tape_set_protected, tape_write_back_when_quiet, tape_list_files,
// tape_file_name_part, tape_counter_text, tape_status_counter, tape_status_name.
//
//   tape_load_path("/home/me/game.k7");  // mount a chosen file (created empty when missing)
//   tape_set_position(0);                // rewind
//   tape_flush();                        // write a modified tape back to its file
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavTape;

// Largest tape: a byte that would make the tape longer is refused (Msg::tape_full), and a longer
// file is not mounted.
constexpr int32_t kTapeMaxLength = 64 * 1024 * 1024;

// May a flush overwrite the tape's file (TapeImage::write_back)?
enum class WriteBack {
    allowed, // a flush may rewrite the file at path
    ask,     // a file the user never chose (a snapshot's, another folder's settings): ask the
             // user at the next flush
    refused, // the user said no: flushes leave the file alone
};

struct TapeImage {
    bool mounted = false;         // a tape is in the unit
    char path[260] = {};          // full path of the K7 file; empty when none is mounted
    uint8_t* data = nullptr;      // the tape's bytes (owned); null while unmounted
    int32_t capacity = 0;         // bytes allocated for data
    int32_t length = 0;           // bytes on the tape
    int32_t position = 0;         // next byte to read or write, 0 .. length + 1
    bool write_protected = false; // writing is refused
    bool modified = false;        // data differs from the file
    WriteBack write_back =
        WriteBack::allowed;     // may a flush overwrite the file at path?
                                // A snapshot names a file the user never chose: its modified
                                // tape is written there only once the user has agreed.
    int64_t recorded_clock = 0; // Machine.cycle_clock of the last byte recorded or refused
    bool refusing = false;      // a recording was refused; the rest of it is refused too
    bool quiet_failed = false;  // the write-back at the end of a recording failed; it is tried
                                // again after the next recording or at the next flush
    int32_t lock_fd = -1;       // descriptor holding the advisory lock on the file; -1: none
};

// A recording has ended once no byte has been recorded (a sound tape: its motor stopped) for
// this many seconds of emulated time; the tape is then written back to its file.
constexpr int32_t kTapeQuietSeconds = 1;

extern TapeImage& tape;
// Called when a sound tape is mounted or leaves the unit, so that the ROM's tape patches
// follow (the system layer installs it; null: nothing is called). Vg5000.on_tape_kind_change
// of the process's machine, apart from the tape's record, which is emptied whole.
extern void (*&on_tape_kind_change)();

// Bytes the traps have moved between the ROM and the tape since the program started; the
// headless runner watches them to see a recording still being written or read.
struct TapeTraffic {
    uint64_t bytes_read = 0;    // bytes handed to the ROM's read routine
    uint64_t bytes_written = 0; // bytes recorded from the ROM's write routine
    uint64_t refused = 0;       // bytes (a sound tape: recordings) refused by the protection
};

extern TapeTraffic& tape_traffic;

// Trap at the ROM's lead-in search: always succeeds at once.
void tape_find_sync();
// Trap at the ROM's write-byte routine: stores A at the position. A write-protected tape, or
// an unmodified one whose file this user may not write, records nothing: warning
// Msg::tape_write_protected once, and the rest of that recording is refused too (never a
// recording without its start).
void tape_write_byte();
// Trap at the ROM's read-byte routine: A = the byte at the position.
void tape_read_byte();
// Flushes, then mounts the file named in TapeImage.path from its start (the hard reset's 0).
// A file that cannot be read leaves the unit empty; with interactive 1 warning Msg::tape_open_error
// is posted. When the flush fails, the bytes in memory are kept (rewound) instead of re-reading the
// file.
void tape_load(int interactive);
// The interactive mount once the user has chosen `path`: flush, unmount, the file created empty
// when it does not exist, then mounted as by tape_load(1) (warning Msg::tape_open_error when it
// cannot be read), writable unless this user may not write the file or another program holds its
// lock. Returns false, changing nothing, when the tape in the unit is modified and could not be
// written back: the caller reports it (Msg::file_write_error with tape.path).
bool tape_load_path(const char* path);
// Mounts the sound file `path` (a copy of the argument is taken) at sample `sample`, in place
// of what the unit holds, which is not flushed (a snapshot's restore): write-protected, and
// written back only once the user has agreed (WriteBack::ask); an empty .wav is a new tape again.
// Returns false, leaving the unit empty, when the file is missing or not a readable recording.
bool tape_mount_sound_at(const char* path, int64_t sample);
// Forgets a mounted sound tape without writing it (the K7 fields are left to the caller).
void tape_drop_sound();
// Flushes, then empties the unit (write protection back on). Returns false, keeping the tape
// mounted, when its modified bytes could not be written back (the caller reports it as above).
// A write-back the user declined does not keep it: those bytes are forgotten.
bool tape_unload();
// Writes a modified tape back to its file. Returns true when nothing is left unwritten; false
// when the write failed or was declined (modified stays set and a later flush tries again).
// A file that has become read-only posts warning Msg::tape_file_read_only (and fails); a file
// rewritten in place, its directory taking no new file, posts warning Msg::tape_written_in_place.
bool tape_flush();
// The protection the user chose for the mounted tape. Allowing writing takes the file's lock:
// when another program holds it the tape stays protected (warning Msg::tape_in_use) and false
// is returned.
bool tape_set_protected(int32_t on);
// Called by the front ends between runs of the machine: once a recording has ended
// (kTapeQuietSeconds of quiet up to Machine.cycle_clock `clock`), writes a modified tape back to
// its file as tape_flush does, but never asks: a file the user has not agreed to is left for the
// flush. A failed write posts warning Msg::tape_quiet_write_failed (Msg::tape_file_read_only
// for a read-only file) and is not tried again before the next recording. Returns true when it
// wrote the file.
bool tape_write_back_when_quiet(int64_t clock);
// Moves the tape to n, clamped to 0 .. length (a sound tape: to sample n).
void tape_set_position(int32_t n);
// The recordings found on the K7 `tape`, one line each: "%04d : %s\t%02x" (offset / 500, name,
// type).
std::vector<std::string> tape_list_files(const TapeImage& tape);

// The part of `path` after its last separator ('/'); empty when there is none.
std::string tape_file_name_part(const char* path);
// The tape unit's counter: position / 512 as "%04d" (the sound tape `wav_tape` when mounted:
// whole seconds).
std::string tape_counter_text(const TapeImage& tape, const WavTape& wav_tape);
// Status bar part 1: "%04d/%04d" (position and length in 512-byte blocks; a sound tape:
// "%.1f/%.1f s", seconds); empty with no tape.
std::string tape_status_counter(const TapeImage& tape, const WavTape& wav_tape);
// Status bar part 2: "(R) " or "(W) " and the file name part of the path; empty with no tape.
// "(R) " also for a file this user may not write.
std::string tape_status_name(const TapeImage& tape);
