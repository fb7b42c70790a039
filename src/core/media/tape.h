// The K7 tape: a file of the raw bytes the ROM's cassette routines write, held in memory while
// mounted. The ROM traps read and write it a byte at a time; the user mounts, unmounts and
// moves it (system/tape_unit.h); the file is rewritten (through a temporary file) when a
// recording has ended (the tape quiet for kTapeQuietSeconds of emulated time) and when the tape
// is flushed.
//
// A tape the user opens is writable unless its file is read-only; one the user never chose (named
// by a snapshot or by a settings file from another folder) is mounted protected. While a tape is
// writable its file holds an advisory lock (flock): a second program mounting it gets it
// protected, with warning Msg::tape_in_use.
//
// A sound file (WAV, FLAC) is mounted as a sound tape instead (wav_tape.h): TapeImage then
// names it and holds no bytes, and a damaged one is refused with its message, changing nothing.
//
// Functions: tape_find_sync, tape_write_byte, tape_read_byte (the traps), tape_set_protected,
// tape_take_lock, tape_drop_lock, tape_lock_new_file, tape_settle_protection, tape_list_files,
// tape_file_name_part, tape_counter_text, tape_status_counter, tape_status_name.
//
//   tape_read_byte(m.cpu, m.tape, m.tape_traffic, *m.front_end);  // the ROM reads a byte
//   tape_set_protected(m.tape, *m.front_end, false);              // the user allows writing
//   std::string counter = tape_counter_text(m.tape, m.wav_tape);   // "0012"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrontEnd;
struct Machine;
struct MachineConfig;
struct Vg5000Cpu;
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

// Bytes the traps have moved between the ROM and the tape since the program started; the
// headless runner watches them to see a recording still being written or read.
struct TapeTraffic {
    uint64_t bytes_read = 0;    // bytes handed to the ROM's read routine
    uint64_t bytes_written = 0; // bytes recorded from the ROM's write routine
    uint64_t refused = 0;       // bytes (a sound tape: recordings) refused by the protection
};

// Trap at the ROM's lead-in search: always succeeds at once.
void tape_find_sync(Vg5000Cpu& cpu);
// Trap at the ROM's write-byte routine: stores A at the position. A write-protected tape, or
// an unmodified one whose file this user may not write, records nothing: warning
// Msg::tape_write_protected once, and the rest of that recording is refused too (never a
// recording without its start). A byte after kTapeQuietSeconds of quiet (Machine.cycle_clock,
// at the configured clock) begins a new recording.
void tape_write_byte(Vg5000Cpu& cpu, const Machine& machine, const MachineConfig& config,
                     TapeImage& tape, TapeTraffic& tape_traffic, const FrontEnd& front_end);
// Trap at the ROM's read-byte routine: A = the byte at the position.
void tape_read_byte(Vg5000Cpu& cpu, TapeImage& tape, TapeTraffic& tape_traffic,
                    const FrontEnd& front_end);
// The protection the user chose for the mounted tape. Allowing writing takes the file's lock:
// when another program holds it the tape stays protected (warning Msg::tape_in_use) and false
// is returned.
bool tape_set_protected(TapeImage& tape, const FrontEnd& front_end, bool on);
// Takes the advisory lock on the file at tape.path, kept until tape_drop_lock. False when
// another program holds it; a file that cannot be opened takes no lock (writing it fails by
// itself).
bool tape_take_lock(TapeImage& tape);
void tape_drop_lock(TapeImage& tape);
// A file replaced through a new one has a new identity: a lock held moves to it.
void tape_lock_new_file(TapeImage& tape);
// A mounted writable tape takes its lock; held elsewhere, the tape is protected (warning
// Msg::tape_in_use). An unmounted or protected tape holds none.
void tape_settle_protection(TapeImage& tape, const FrontEnd& front_end);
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
