// Where the desktop program keeps its files, from the desktop's standard places
// (QStandardPaths, which follow the XDG variables): settings, key file and preferences in
// ~/.config/tarvik/, snapshots and the printer file in ~/.local/share/tarvik/, screenshots in
// ~/Pictures/, ROM images searched in every data folder's tarvik/roms, and Qt's own settings
// (QtProject.conf) in ~/.config/tarvik/ too. Settings of an older version found in the
// start-up folder are taken over once.
//
// Functions: desktop_folders_setup.
//
//   int migrated = desktop_folders_setup(QDir::currentPath());   // before settings_startup
#pragma once

#include <QString>

// Fills user_folders and rom_data_dirs, creates the folders, and copies tarvik.ini and
// tarvik.key from `start_folder` into the configuration folder when it has none. Returns the
// number of files copied.
int desktop_folders_setup(const QString& start_folder);
