// How tarvik-cli runs the machine it has set up: the ROM chosen, the tape mounted, a text
// typed through the ROM's input wait, the machine run unthrottled in the steps the sound output
// uses, and a recording in progress at the end of the run followed to its end.
//
// Functions: current_dir, select_rom, report_unconfirmed_recordings, mount_tape, type_file,
// type_tape_start, run_samples, finish_recording.
//
//   select_rom(o); hard_reset(); mount_tape(o);
//   LastTraffic last; run_samples(m, samples, last);
//   if (a byte moved lately) finish_recording(m, o.tape_wait, last.written, quiet);
#pragma once

#include "system/vg5000.h"
#include <cstdint>
#include <string>

#include "cli_arguments.h"

// A recording is in progress while the tape traps have moved a byte within this many emulated
// seconds: longer than the ROM's pause between a recording's header and its data.
constexpr double kRecordingQuiet = 2.0;

// The last byte the tape traps moved during a run.
struct LastTraffic {
    int64_t sample = -1;  // the sample after which it moved; -1: none
    bool written = false; // it was recorded (else read)
};

// The current directory, or "." when it cannot be named.
std::string current_dir();
// Chooses the image: the one asked for, which must be usable; else 1.1, or the one usable.
void select_rom(Vg5000& m, const Options& o);
// Recordings on a tape restored from a snapshot are never written: nobody can agree to
// writing them to the file the snapshot names. Says so and returns true when there are some.
bool report_unconfirmed_recordings(Vg5000& m);
// Recordings the tape's protection refused are written nowhere: says so once and returns true
// when there were some.
bool report_refused_recordings(Vg5000& m);
// Mounts the tape of --tape, writable with --tape-write; a tape that cannot be used ends the
// program.
void mount_tape(Vg5000& m, const Options& o);
// Types the text of the file at `path` (--type, or FILE); false when it was not typed whole,
// having said so (`what` names the option).
bool type_file(Vg5000& m, const char* path, const char* what);
// Types what loads and starts the mounted tape's first recording, as the desktop program does
// for a tape it is asked to run; false when the load command itself was not typed.
bool type_tape_start(Vg5000& m, const char* what);
// Runs `samples` audio samples' worth of cycles; returns the host seconds it took.
double run_samples(Vg5000& m, int64_t samples, LastTraffic& last);
// Follows a recording in progress at the end of the run; false when the bound `wait` was hit.
bool finish_recording(Vg5000& m, double wait, bool writing, int64_t quiet_so_far);
