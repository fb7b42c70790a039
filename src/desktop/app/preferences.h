// The desktop program's own preferences: choices that matter to the window and its dialogs
// only, kept in a file of their own ("desktop.conf", an INI file written with QSettings) beside
// the settings file, so that "tarvik.ini" keeps its format. The machine's configuration,
// the language, the zoom and the volume stay in "tarvik.ini" (system/settings_file.h).
//
// Functions: preferences_path, preferences_load, preferences_save.
//
//   preferences_load();          // at start-up, after settings_startup
//   prefs.example = 1;           // the dialogs read and change the fields directly
//   preferences_save();          // at exit
#pragma once

#include <QString>

struct DesktopPrefs {
    int format = 1;   // version of the preferences file's layout
    bool integer_scaling = true;       // the picture in whole multiples of its size
    bool smooth_picture = false;       // the picture scaled with a smoothing filter
    bool fast_forward_typing = true;   // fast forward while the keyboard simulation types
    bool fast_forward_tape = true;     // fast forward while a sound tape plays unheard
};

extern DesktopPrefs prefs;

// The preferences file: start_dir + "desktop.conf".
QString preferences_path();
// Reads the file over the defaults; a missing file or key keeps the default.
void preferences_load();
// Writes every field; returns false when the file could not be written.
bool preferences_save();
