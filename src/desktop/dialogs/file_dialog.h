// The one file chooser of the program, for the kinds of file the user picks. Each kind has its
// title, its filter, its default extension and its mode: the screenshot, the snapshot and the
// BASIC listing to write get a save dialog (its button, and a confirmation before replacing a
// file); the others an open dialog. A tape may be a new name (an empty tape is then made). The
// chooser starts in the folder of the name given, else in the folder last used for the kind, else
// in the kind's own folder (pictures for screenshots, the data folder for snapshots, the home
// folder).
//
//   std::string name = tape.path;
//   if (file_dialog(FileKind::tape, name) == 0) tape_load_path(m, name.c_str());
#pragma once

#include <QString>
#include <map>
#include <string>

class QFileDialog;

enum class FileKind {
    tape,
    screenshot,
    snapshot,
    text,
    binary,
    snapshot_open,
    listing,
    script,
    state,      // a machine state (.tvs) to write
    state_open, // a machine state to restore
    symbols,    // an assembler's symbol or map file to read
    trace,      // a trace of the instructions run, to write
};

// 0 when a file was chosen (its full path is then in `name`), -1 when cancelled. `name` may be
// a bare file name (the first choice offered) or a full path.
int file_dialog(FileKind kind, std::string& name);

// The folder each kind of chooser last used, by kind name ("tape", "screenshot", "snapshot",
// "text", "binary", "listing"); the desktop preferences keep it between runs.
std::map<QString, QString>& file_dialog_last_folders();

// Sets up `dialog` for `kind` and `name` as file_dialog does, without showing it (for tests).
void file_dialog_prepare(QFileDialog& dialog, FileKind kind, const std::string& name);
