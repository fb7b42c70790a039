// Opening a file given on the command line, dropped on the window or picked from File > Recent:
// by its name, a tape is mounted (and with `run`, a K7 is loaded and started: the lines of
// tape_autorun_text are typed), a snapshot restored, a BASIC listing entered by the ROM's line
// editor (and with `run` started), a text file entered as a listing when it is one, else typed.
//
// Functions: open_file_kind, open_file, autorun_started_by_itself.
//
//   QString error;
//   if (!open_file(m, "/home/me/game.k7", true, error)) box(error);   // else: recent updated
#pragma once

#include <QString>

#include "media/open_kind.h"

struct Vg5000;

// Whether the typing that just stopped (warning Msg::typing_stopped) was a tape's start-up lines
// stopped after the load: a recording that starts by itself once loaded never lets "RUN" be typed,
// which is no fault and is not shown. Asked once per warning, of the machine that typed.
bool autorun_started_by_itself(const Vg5000& m);

// The kind by the name's suffix, in any case: .k7, .wav and .flac tape, .mrx snapshot, .bas
// listing, .txt and .lst text.
OpenKind open_file_kind(const QString& path);

// Opens `path` on `m` as its kind says. True when done, the file then first in the recent files;
// false with `error` set (in the current language) when the file is missing, of no known kind,
// or refused (a damaged snapshot, a tape that could not be written back before, a listing with
// a bad line: its number and why, the memory left as it was).
bool open_file(Vg5000& m, const QString& path, bool run, QString& error);
