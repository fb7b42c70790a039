// The folders the program keeps its files in: the configuration folder (settings file, key
// file), the data folder (snapshots, the printer file, the user's ROM folder, tape recovery
// files) and the pictures folder (screenshots). An empty folder means the start-up folder
// (start_dir), which is where the headless runner and the tests keep everything. The desktop
// program fills them from the desktop's standard places; user_folders_from_environment gives
// the same places from the XDG variables for programs without a toolkit.
//
// Functions: config_file, data_file, pictures_file, user_folders_from_environment,
// user_folders_create, user_folders_migrate.
//
//   user_folders = user_folders_from_environment();   // ~/.config/tarvik/, ...
//   user_folders_migrate(start_dir);                  // tarvik.ini and tarvik.key, once
//   std::string ini = config_file("tarvik.ini");
#pragma once

#include <string>
#include <vector>

struct UserFolders {
    std::string config;   // settings and key file, ending in '/'; empty: start_dir
    std::string data;     // snapshots, printer file, roms/, recovery files; empty: start_dir
    std::string pictures; // screenshots; empty: start_dir
};

// The user's folders: per process, one for the whole program, whatever the machines it runs.
extern UserFolders user_folders;

// The folder followed by `name`; each falls back on start_dir when its folder is empty.
std::string config_file(const char* name);
std::string data_file(const char* name);
std::string pictures_file(const char* name);

// The XDG places: $XDG_CONFIG_HOME/tarvik/ (default ~/.config/tarvik/), $XDG_DATA_HOME/tarvik/
// (default ~/.local/share/tarvik/) and ~/Pictures/. Relative or empty variables are ignored,
// as the XDG rules say. Without HOME the folders stay empty (the start-up folder).
UserFolders user_folders_from_environment();

// The data folders that hold a "tarvik" folder of shared data, the user's first:
// $XDG_DATA_HOME (default ~/.local/share), then each entry of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::string> xdg_data_dirs();

// Creates the three folders (and their parents) when missing. False when one cannot be made.
bool user_folders_create();

// The files an older version kept in its start-up folder and their names here.
constexpr const char* kMigratedFiles[] = {"tarvik.ini", "tarvik.key"};

// The names of kMigratedFiles that user_folders_migrate copied in this run: such a settings
// file was not written by this user's program, so the tape it names is not trusted. Per
// process, as the folders are.
extern std::vector<std::string> user_folders_taken_over;

// Copies each of kMigratedFiles found in `old_dir` (with or without its trailing '/') into the
// configuration folder when it holds no file of that name yet; the old file stays where it
// was. Returns the number of files copied. Nothing happens when both folders are the same.
int user_folders_migrate(const std::string& old_dir);
