// Recordings that could not be written back to their tape file at exit are not lost: they go
// to a recovery file beside the tape ("game.k7" -> "game.k7.recovery.k7", a sound tape's
// "rec.wav" -> "rec.wav.recovery.wav"), or in the data folder when the tape's folder refuses
// it, and the next start offers to mount that copy; or to a file the user chooses.
//
// Functions: tape_recovery_path, tape_recovery_save, tape_recovery_save_to, tape_recovery_find.
//
//   if (!tape_flush(m)) tape_recovery_save(m);        // at an exit that asks nothing
//   QString copy = tape_recovery_find(m.tape.path);   // at start: offer it when not empty
#pragma once

#include <QString>

struct Vg5000;

// The recovery file beside `tape_path`, and the one in the data folder (`sound`: of a sound
// tape).
QString tape_recovery_path(const QString& tape_path, bool in_data_folder, bool sound = false);
// Writes the recordings of the tape mounted in `m` to its recovery file; returns the file
// written, empty when neither place could be written (errno then says why).
QString tape_recovery_save(const Vg5000& m);
// Writes the recordings of the tape mounted in `m` to `path` (a K7's bytes, a sound tape's
// WAV); once they are there the tape counts as written. False when the write failed.
bool tape_recovery_save_to(Vg5000& m, const QString& path);
// The existing recovery file of `tape_path` (beside it first); empty when there is none.
QString tape_recovery_find(const QString& tape_path);
