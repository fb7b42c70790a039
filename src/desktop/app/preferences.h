// The desktop program's own preferences, kept apart from the machine's settings file: a
// QSettings file "tarvik-desktop.ini" in the start-up folder. A missing file, a missing key or
// a value it does not know gives the default.
//
// Functions: preferences_load, preferences_save.
//
//   preferences_load();                                   // after start_dir is known
//   desktop_prefs.keyboard_mode = KeyboardMode::positions;
//   preferences_save();
#pragma once

// How host keys become VG5000 keys.
enum class KeyboardMode {
    characters,   // the character the host key types is typed on the VG5000 (the default)
    positions,    // the key at the same place, through the key map (tarvik.key)
};

struct DesktopPrefs {
    KeyboardMode keyboard_mode = KeyboardMode::characters;   // chosen in the settings and the menu
};

extern DesktopPrefs desktop_prefs;

// Reads the file over the defaults.
void preferences_load();
// Writes the file; false when it cannot be written.
bool preferences_save();
