// The folder the program's own files are read from and written to (the settings file, the key
// file, numbered screenshots and snapshots, the printer file), and the path separator.
//
// Functions: none; the folder is set once at start-up (settings_startup) or by a test.
//
//   start_dir = "/tmp/run/";                      // always ends with the separator
//   std::string path = start_dir + "tarvik.ini";
#pragma once

#include <string>

constexpr char kPathSeparator = '/'; // ends start_dir

// The start-up directory with a trailing separator. Per process: one for the whole program,
// whatever the machines it runs.
extern std::string start_dir;
