// The desktop program's own preferences, kept apart from the machine's settings file: the
// recent files, the folder each file chooser last used and the window's place on the screen.
// They live in a QSettings file "desktop.conf" in the configuration folder (user_folders.h).
//
// Functions: preferences_load, preferences_save, preferences_add_recent.
//
//   preferences_load();                          // at start, once the folders are known
//   preferences_add_recent(prefs, "/x/game.k7");  // opened: first in File > Recent
//   preferences_save();                          // at exit
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <map>

constexpr int kRecentMax = 10;   // entries in File > Recent

struct DesktopPrefs {
    QStringList recent;                     // recently opened files, newest first, no repeats
    std::map<QString, QString> last_dirs;   // file chooser kind -> folder it last used
    QPoint window_position;                 // the main window's top left at the last exit
    bool has_window_position = false;       // false before the first exit
};

extern DesktopPrefs desktop_prefs;

// The file the preferences are kept in.
QString preferences_path();
// Reads preferences_path() into desktop_prefs; a missing file gives empty preferences.
void preferences_load();
// Writes desktop_prefs to preferences_path(). False when the file cannot be written.
bool preferences_save();
// Puts `path` (made absolute) first in prefs.recent, removing an older entry of it and any
// entry past kRecentMax.
void preferences_add_recent(DesktopPrefs& prefs, const QString& path);
