// Snapshots (.mrx): the whole emulated computer in one file — the settings that shape the
// machine, RAM, the EF9345's video memory and registers, the Z80 registers, the palette, the
// mounted tape and its bytes — as 23 raw little-endian blocks (66,349 bytes) and the tape.
// A snapshot is outside input: the whole file is read and checked before anything changes;
// the spare bytes after the palette carry a digest of the whole file (older files, without
// one, are read as before; older versions ignore it).
// A sound tape is saved as its path and position in samples, without its bytes (a mark in the
// reserved block says so); the restore mounts the file again or says that it is missing.
//
// Functions: snapshot_save, snapshot_load, snapshot_find_last, snapshot_quick_save,
// snapshot_quick_load, snapshot_save_as_path, snapshot_open_path.
//
//   snapshot_find_last(m);                  // at start-up, once start_dir is known
//   FileBox box = snapshot_quick_save(m);   // F11: tarvikNN.mrx in start_dir
//   box = snapshot_quick_load(m);           // F8: restores m.last_snapshot
#pragma once

#include <cstdint>
#include <string>

#include "media/file_box.h"
#include "text/message_id.h"

struct Vg5000;

// Bytes of a snapshot before the tape's bytes.
constexpr int32_t kSnapshotHeaderSize = 66349;
// The format stamp written in block 1 (not checked when reading).
constexpr int32_t kSnapshotStamp = 20111206;

// What snapshot_load did. A refusal's value is the slot of the message that says why, with the
// path in its field (snapshot_refusal_message).
enum class SnapshotResult : int32_t {
    loaded = 0,      // the machine now is the snapshot's
    unreadable = -1, // the file cannot be opened; nothing changed
    too_short = static_cast<int32_t>(MsgWith::snapshot_too_short),
    out_of_range = static_cast<int32_t>(MsgWith::snapshot_out_of_range),
    no_terminator = static_cast<int32_t>(MsgWith::snapshot_no_terminator),
    tape_length = static_cast<int32_t>(MsgWith::snapshot_tape_length),
    // The content does not match the digest it carries: cut or damaged while being written.
    digest_mismatch = static_cast<int32_t>(MsgWith::snapshot_digest_mismatch),
    // Refused because the tape in the unit holds recordings that could not be written to
    // their file (the message names the tape's path); nothing changed.
    tape_unsaved = static_cast<int32_t>(MsgWith::snapshot_tape_unsaved),
};
constexpr SnapshotResult kSnapshotLoaded = SnapshotResult::loaded;
constexpr SnapshotResult kSnapshotUnreadable = SnapshotResult::unreadable;
constexpr SnapshotResult kSnapshotTapeUnsaved = SnapshotResult::tape_unsaved;

// True for the results that refuse a damaged file or an unsaved tape.
constexpr bool snapshot_refused(SnapshotResult r)
{
    return r != SnapshotResult::loaded && r != SnapshotResult::unreadable;
}
// The message of a refusal (snapshot_refused(r) must hold).
constexpr MsgWith snapshot_refusal_message(SnapshotResult r)
{
    return static_cast<MsgWith>(static_cast<int32_t>(r));
}

// Writes the snapshot of the machine `m` to `path`, through a temporary file renamed over
// it, so that a failure leaves an existing file intact. Returns true when written.
bool snapshot_save(Vg5000& m, const char* path);
// Restores the machine `m` from `path`. Returns kSnapshotLoaded, kSnapshotUnreadable, or the
// message number of the refusal when the file is damaged — 26 shorter than its blocks, 27 a
// value out of range, 28 a path without its terminator, 29 a tape length that does not match
// the bytes that follow, 372 a content that does not match its digest (files of older versions
// carry none) — or kSnapshotTapeUnsaved, in which case nothing has changed. A rewrite of the
// file cut by a kill is completed from its journal first (media/file_journal.h). A
// restored mounted tape is not written back before the user has confirmed its file
// (TapeImage::write_back).
SnapshotResult snapshot_load(Vg5000& m, const char* path);
// Sets m.last_snapshot to the highest-numbered tarvikNN.mrx in start_dir that can be opened.
void snapshot_find_last(Vg5000& m);
// F11: saves to the first free numbered name, paused meanwhile. The box: the name under title
// 135; when all 99 exist, 136 under 137; when the write fails, 47 with the name under 137.
// Nothing is shown in full screen.
FileBox snapshot_quick_save(Vg5000& m);
// F8: restores m.last_snapshot (a state slot's .tvs through machine_state_load), paused
// meanwhile. No box when it is restored or when there is none; a refused file gives its
// message with the path under title 137 (480 for a state).
FileBox snapshot_quick_load(Vg5000& m);
// Menu "Save snapshot" once the user has chosen `path`: the path under title 135, or 47 with
// the path under 137 when the write fails.
FileBox snapshot_save_as_path(Vg5000& m, const char* path);
// Menu "Restore snapshot" once the user has chosen `path`: the path under title 138, or the
// refusal's message with the path under 137. The front end then redraws the screen.
FileBox snapshot_open_path(Vg5000& m, const char* path);
