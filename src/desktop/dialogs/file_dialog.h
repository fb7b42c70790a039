// The one file chooser of the program, for the five kinds of file the user picks. Each kind
// has its filter, its default extension and its name buffer (initial name in, choice out).
// A typed name that does not exist asks whether to create it.
//
//   std::string name = tape.path;
//   if (file_dialog(FileKind::tape, name) == 0) tape_load_path(name.c_str());
#pragma once

#include <string>

enum class FileKind { tape, screenshot, snapshot, text, binary };

// 0 when a file was chosen (its full path is then in `name`), -1 when cancelled.
int file_dialog(FileKind kind, std::string& name);
