// Replays: a session recorded as its inputs (media/replay_file.h) and played back exactly. The
// recorder notes every input the front ends give through system/replay_input.h, with its
// cycle, and every emulated second a digest of each part of the machine's state. The player
// starts the machine as the recording did (its state, or a power-on of its configuration),
// feeds each input at its very cycle and compares the digests at each second; the first
// difference stops it, naming the second and the part. Taking over stops the playback and goes
// on recording from there: the inputs played so far, then the user's (a branch).
//
// Front ends run the machine in steps of at most replay_cycles_to_next cycles and call
// replay_poll between steps.
//
// Functions: replay_record_start, replay_record_stop, replay_play_check, replay_play_start,
// replay_play_file, replay_poll, replay_run_cycles, replay_run_sample, replay_cycles_to_next,
// replay_take_over, replay_stop, replay_power_on, replay_divergence_text, replay_refusal.
//
//   replay_record_start(m, false);            // from the machine's state now
//   replay_poll(m);                           // between runs: checkpoints, events played
//   replay_record_stop(m, "game.tvr");        // the file written
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/file_box.h"
#include "media/replay_file.h"
#include "text/message_id.h"

struct Vg5000;

// What a playback came to.
enum class ReplayOutcome : int32_t {
    none,       // nothing played yet
    playing,    // events left to play
    matched,    // played to its end, every checkpoint equal
    diverged,   // a checkpoint differed, or the machine went past an event's cycle
    taken_over, // the user took over: the recorder goes on from there
    stopped,    // stopped before its end
};

struct ReplayRecorder {
    bool on = false;         // inputs are being noted
    ReplayFile file;         // what is recorded so far
    int64_t next_second = 0; // Machine.cycle_clock of the next checkpoint
};

struct ReplayPlayer {
    bool on = false;     // events are being played
    ReplayFile file;     // the replay played
    size_t next = 0;     // its next event
    int64_t seconds = 0; // checkpoints met so far
};

// The replay side of a machine: its recorder, its player and what the last playback came to.
struct Replay {
    ReplayRecorder recorder;
    ReplayPlayer player;
    ReplayOutcome outcome = ReplayOutcome::none;
    int64_t diverged_second = 0; // the emulated second of a divergence
    int32_t diverged_part = 0;   // MachineStatePart of the first part that differed
    bool applying = false;       // the player is giving an input: the recorder leaves it
};

// m restarted as at power-on with configuration `f`'s (ROM version, RAM, clock): a new machine's
// state with m's ROM images, hard reset, then restored into m. False when refused (m unchanged).
bool replay_power_on(Vg5000& m);
// Starts recording: from power-on (m restarted first) or from m's state now. False when the
// power-on was refused.
bool replay_record_start(Vg5000& m, bool from_power_on);
// Stops recording (a last checkpoint: the state at the end) and writes the file at `path`; false
// when it could not be written (the recording is dropped either way).
bool replay_record_stop(Vg5000& m, const char* path);
// Whether m can play `f`: its ROM image and every tape it mounts present with their digests
// (so that playing never creates a file).
// A refusal names the message and its field (the ROM or the tape's path); nothing changes.
MsgWith replay_play_check(const Vg5000& m, const ReplayFile& f, std::string* what);
// Starts playing `f` (after replay_play_check): m restarts as it starts. A refusal of its
// starting state leaves m untouched; the message and field are given as for the check.
MsgWith replay_play_start(Vg5000& m, const ReplayFile& f, std::string* what);
// Reads, checks and starts the replay at `path`; false with the refusal's box when refused.
bool replay_play_file(Vg5000& m, const char* path, FileBox* refusal);
// Between runs of the machine: the recorder's checkpoint when a second has passed; the
// player's events whose cycle has come, its checkpoints compared, its end noted.
void replay_poll(Vg5000& m);
// run_cycles(m, n) in steps that stop at each of the player's events, given there, and a
// replay_poll after each step (the recorder's checkpoints); run_cycles alone when nothing is
// recorded or played. Returns the cycles run (fewer when the instruction watch ended a step).
int32_t replay_run_cycles(Vg5000& m, int32_t n);
// replay_run_cycles of one audio sample (next_sample_cycles, system/scheduler.h).
int32_t replay_run_sample(Vg5000& m);
// Cycles the machine may run before the player's next event (or its end); INT64_MAX when
// nothing is played.
int64_t replay_cycles_to_next(const Vg5000& m);
// Stops playing and records from here on: the events played so far are kept as the start of
// the new recording. Nothing happens when nothing plays.
void replay_take_over(Vg5000& m);
// Stops playing (outcome stopped) without recording.
void replay_stop(Vg5000& m);
// "12 (the processor)": the second and the part of the last divergence, for
// MsgWith::replay_diverged.
std::string replay_divergence_text(const Replay& r);
// The box of a refusal of the replay at `path`.
FileBox replay_refusal(MsgWith message, const std::string& what);
