// The machine's whole state as one value: every field of a Vg5000 that changes while it runs
// (the processor with WZ, Q, R and its interrupt state, RAM, ports, the scheduler's counters,
// the EF9345's registers, memory, busy countdown and internal latches, the renderer's record of
// each row and the picture, the key matrix's latches, the key queue, the cassette line, the
// tape's and the sound tape's positions, the printer line, the sound ring's place, the typing
// engine with its text, a BASIC listing being entered and the debugger's run state). The state
// restored into another machine continues exactly as the saved one goes on: same instructions,
// same picture, same bytes.
//
// The bytes: the magic "TARVIKst", a version, the body's size, the body, and a digest of all
// that came before it. The same machine state always gives the same bytes. A tape is named by
// its path and the digest of its content (a K7's bytes, a sound tape's signal), not copied:
// loading keeps the target's own tape when it is the same, else reads the file and refuses the
// state when the file no longer is what was saved. The ROM and the character generator are
// the machine's own (a state names which ROM image runs, not its bytes).
//
// How a new field joins: one line in visit_state (machine_state.cpp), `field(v, m.part.name);`
// in the place of its record, under `if (v.version >= N)` with N the new kMachineStateVersion
// (one more than before), so that the states of earlier versions still read (the field keeps
// its fresh machine's value). Scalars, enums, bools,
// arrays, strings, vectors and deques of them are handled; a pointer needs its own encoding
// (see glyph_pointer).
//
// Functions: machine_state_bytes, machine_state_restore, machine_state_save,
// machine_state_load, machine_state_refusal, machine_state_write_apart, machine_state_join,
// machine_state_part_digests (a digest of each part,
// to say where two runs part: replays), and kMachineStateSlotContent (the state slots).
//
//   std::vector<uint8_t> s = machine_state_bytes(m);     // rewind: kept in memory
//   MachineStateResult r = machine_state_restore(other, s.data(), s.size()); // continues as m
//   machine_state_save(m, "game.tvs");                    // and machine_state_load to read it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/file_box.h"
#include "system/state_slots.h"
#include "text/message_id.h"

struct Vg5000;

// The file's extension, with its dot.
inline constexpr const char* kMachineStateExtension = ".tvs";
// The version of the body's layout written; states from kMachineStateOldestVersion on are
// read, a state of another version is refused.
inline constexpr uint32_t kMachineStateVersion = 2;
inline constexpr uint32_t kMachineStateOldestVersion = 1;

// What a restore did. A refusal's value is the slot of the message saying why (its field: the
// state's path, or the tape's for the tape refusals); nothing changed then.
enum class MachineStateResult : int32_t {
    loaded = 0,
    unreadable = static_cast<int32_t>(MsgWith::file_unreadable),
    foreign = static_cast<int32_t>(MsgWith::state_foreign),           // not a state (no magic)
    version = static_cast<int32_t>(MsgWith::state_version),           // another version's layout
    damaged = static_cast<int32_t>(MsgWith::state_damaged),           // size or digest wrong
    value = static_cast<int32_t>(MsgWith::state_value),               // a value out of range
    tape_missing = static_cast<int32_t>(MsgWith::state_tape_missing), // file unreadable
    tape_changed = static_cast<int32_t>(MsgWith::state_tape_changed), // file not as saved
    no_rom = static_cast<int32_t>(MsgWith::state_no_rom), // the ROM it runs is not loaded
    tape_unsaved = static_cast<int32_t>(MsgWith::state_tape_unsaved), // the unit's recordings
                                                                      // could not be written
};

// The parts of the state, in the order of its bytes; each one's name is the message of the
// same rank from Msg::replay_part_processor on.
enum class MachineStatePart : int32_t {
    processor, // the configuration and the processor
    memory,    // ROM in use, RAM, ports, the scheduler's counters
    run,       // the run state
    video,     // the EF9345
    picture,   // what the renderer remembers and the picture
    keyboard,  // the key matrix's DELTA and the key queue
    tapes,     // the cassette line, the tapes' places and contents
    other,     // printer, sound ring, typing engine, listing entry, debugger
};
inline constexpr size_t kMachineStateParts = 8;
using MachineStateDigests = std::array<uint64_t, kMachineStateParts>;

// The state of m as bytes.
std::vector<uint8_t> machine_state_bytes(const Vg5000& m);
// The state of m as machine_state_bytes gives it, into `out` (its memory reused), less the
// picture's pixels and the digest (left zero): the rewind ring keeps the picture apart, row by
// row. Returns the place where the pixels go. machine_state_join puts them back: `out`
// becomes the whole state, its size and digest made right.
size_t machine_state_write_apart(const Vg5000& m, std::vector<uint8_t>& out);
void machine_state_join(const std::vector<uint8_t>& rest, size_t picture_at, const uint32_t* pixels,
                        std::vector<uint8_t>& out);
// Makes m the machine the bytes hold, or refuses them and leaves m untouched; `tape_path`
// (when given) receives the tape's path of a tape refusal.
MachineStateResult machine_state_restore(Vg5000& m, const uint8_t* bytes, size_t size,
                                         std::string* tape_path = nullptr);
// Writes m's state to `path` (through file_replace: a failure leaves an old file intact). A
// modified K7 is written back to its file first, so that the file is what the state names.
bool machine_state_save(Vg5000& m, const char* path);
// Restores m from the state file at `path` (the whole file read and checked first).
MachineStateResult machine_state_load(Vg5000& m, const char* path,
                                      std::string* tape_path = nullptr);
// The box of a refusal (r != loaded) of the state at `path` (`tape_path`: the tape's, for a
// tape refusal).
FileBox machine_state_refusal(MachineStateResult r, const char* path, const std::string& tape_path);

// A digest of each part of m's state (MachineStatePart order), the emulated machine only: the
// sound ring's place, which the program's audio output moves, and what the processor and the
// scheduler count from the start of their current call (how the time was cut into calls) are
// left out, so that two runs of the same inputs give the same digests however they were run.
MachineStateDigests machine_state_part_digests(const Vg5000& m);

// Machine states as the slots' content (the slots' older snapshots through kSnapshotSlotContent).
extern const StateSlotContent kMachineStateSlotContent;
