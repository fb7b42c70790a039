// The desktop program's own preferences: choices that matter to the window and its dialogs
// only, kept in a file of their own ("desktop.conf", an INI file written with QSettings) in the
// configuration folder beside the settings file, so that "tarvik.ini" keeps its format. The
// machine's configuration, the language, the zoom and the volume stay in "tarvik.ini"
// (system/settings_file.h). The file also keeps the folder each file chooser last used
// (file_dialog_last_folders) and the mapping of each game controller set up, by its GUID.
//
// Two programs may share the file: a save re-reads it and writes only what this program changed
// since it last read or wrote it (the recent list and the protected tapes are merged).
//
// Functions: preferences_path, preferences_load, preferences_save, preferences_add_recent,
// preferences_remember_protection, preferences_protected.
//
//   preferences_load();                              // at start-up, after settings_startup
//   prefs.keyboard_mode = KeyboardMode::positions;   // the dialogs read and change the fields
//   preferences_add_recent(prefs.recent, "/x/a.k7");  // opened: first in File > Recent
//   preferences_save();                              // at exit, and when the keyboard mode changes
#pragma once

#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

constexpr int kRecentMax = 10; // entries in File > Recent

// How host keys become VG5000 keys.
enum class KeyboardMode {
    characters, // the character the host key types is typed on the VG5000 (the default)
    positions,  // the key at the same place, through the key map (tarvik.key)
};

struct DesktopPrefs {
    int format = 1;                                        // version of the file's layout
    KeyboardMode keyboard_mode = KeyboardMode::characters; // settings dialog, menu, F7
    bool integer_scaling = true;      // the picture in whole multiples of its size
    bool smooth_picture = false;      // the picture scaled with a smoothing filter
    bool fast_forward_typing = true;  // fast forward while the keyboard simulation types
    bool fast_forward_tape = true;    // fast forward while a sound tape plays unheard
    QStringList recent;               // recently opened files, newest first, no repeats
    QPoint window_position;           // the main window's frame's top left at the last exit
    QPoint window_frame_offset;       // the picture's window within its frame (title bar,
                                      // border) at the last exit: where the client goes
    bool has_window_position = false; // false before the first exit
    QStringList protected_tapes;      // tapes the user chose to keep write-protected
    int state_slot = 1;               // the current state slot (1-9): the last one used
    QMap<QString, QString> pad_maps;  // game controller GUID -> its mapping (pad_map_text)
    int rewind_every = 10;            // the rewind ring: a state every N frames (1-500)
    int rewind_seconds = 60;          // seconds kept (1-600)
    int rewind_memory_mb = 32;        // memory it holds at most (4-1024 MB)
    int rewind_key = 0x01000034;      // the key held to go back (Qt::Key; F5 by default)
};

constexpr int kProtectedTapesMax = 100; // entries of DesktopPrefs.protected_tapes

extern DesktopPrefs prefs;

// The preferences file: config_file("desktop.conf") (the configuration folder, else start_dir).
QString preferences_path();
// Reads the file over the defaults; a missing file or key, or a value it does not know, keeps
// the default.
void preferences_load();
// Writes the fields changed since the file was last read or written, over what the file holds
// now (another program's changes are kept; the lists are merged and taken back into prefs);
// returns false when the file could not be written.
bool preferences_save();
// The user's choice of protection for the tape at `path` (absolute), remembered for the next
// time it is opened.
void preferences_remember_protection(const QString& path, bool is_protected);
// True when the user chose to keep the tape at `path` write-protected.
bool preferences_protected(const QString& path);
// Puts `path` (made absolute) first in `recent`, removing an older entry of it and any entry
// past kRecentMax.
void preferences_add_recent(QStringList& recent, const QString& path);
