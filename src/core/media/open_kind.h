// What a file given by name to be opened is, by its name's suffix in any letter case: the one
// rule both programs follow for a FILE on their command line (and the desktop for a file
// dropped on its window or picked from the recent files).
//
// Functions: open_kind.
//
//   open_kind("/home/me/GAME.K7");   // OpenKind::tape
//   open_kind("notes.doc");          // OpenKind::unknown
#pragma once

#include <string>

// .k7, .wav, .flac a tape; .mrx a snapshot; .tvs a machine state; .bas a BASIC listing; .txt,
// .lst a text to type.
enum class OpenKind { tape, snapshot, state, listing, text, unknown };

// The kind of the file at `path` by the suffix after the last dot of its last component.
OpenKind open_kind(const std::string& path);
