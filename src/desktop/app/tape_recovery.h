// Recordings that could not be written back to their tape file at exit are not lost: they go
// to a recovery file beside the tape ("game.k7" -> "game.k7.recovery.k7"), or in the data
// folder when the tape's folder refuses it, and the next start offers to mount that copy.
//
// Functions: tape_recovery_path, tape_recovery_save, tape_recovery_find.
//
//   if (!tape_flush()) tape_recovery_save();   // at an exit that asks nothing
//   QString copy = tape_recovery_find(tape.path);   // at start: offer it when not empty
#pragma once

#include <QString>

// The recovery file beside `tape_path`, and the one in the data folder.
QString tape_recovery_path(const QString& tape_path, bool in_data_folder);
// Writes the mounted tape's bytes to its recovery file; returns the file written, empty when
// neither place could be written.
QString tape_recovery_save();
// The existing recovery file of `tape_path` (beside it first); empty when there is none.
QString tape_recovery_find(const QString& tape_path);
