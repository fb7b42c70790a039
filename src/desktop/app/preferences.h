// The desktop program's own preferences: choices that matter to the window and its dialogs
// only, kept in a file of their own ("desktop.conf", an INI file written with QSettings) beside
// the settings file, so that "tarvik.ini" keeps its format. The machine's configuration,
// the language, the zoom and the volume stay in "tarvik.ini" (system/settings_file.h).
//
// Functions: preferences_path, preferences_load, preferences_save.
//
//   preferences_load();                              // at start-up, after settings_startup
//   prefs.keyboard_mode = KeyboardMode::positions;   // the dialogs read and change the fields
//   preferences_save();                              // at exit, and when the keyboard mode changes
#pragma once

#include <QString>

// How host keys become VG5000 keys.
enum class KeyboardMode {
    characters,   // the character the host key types is typed on the VG5000 (the default)
    positions,    // the key at the same place, through the key map (tarvik.key)
};

struct DesktopPrefs {
    int format = 1;                      // version of the file's layout
    KeyboardMode keyboard_mode = KeyboardMode::characters;   // settings dialog, menu, F7
    bool integer_scaling = true;         // the picture in whole multiples of its size
    bool smooth_picture = false;         // the picture scaled with a smoothing filter
    bool fast_forward_typing = true;     // fast forward while the keyboard simulation types
    bool fast_forward_tape = true;       // fast forward while a sound tape plays unheard
};

extern DesktopPrefs prefs;

// The preferences file: start_dir + "desktop.conf".
QString preferences_path();
// Reads the file over the defaults; a missing file or key, or a value it does not know, keeps
// the default.
void preferences_load();
// Writes every field; returns false when the file could not be written.
bool preferences_save();
