// The numbered files of the quick keys: tarvik01 to tarvik99 with an extension, screenshots in
// the pictures folder and snapshots in the data folder. Snapshots (F11) and screenshots (F12)
// each take the first free number.
//
// Functions: numbered_path, numbered_name.
//
//   std::string name = numbered_name(".bmp");   // e.g. ~/Pictures/tarvik03.bmp
//   if (name.empty()) { all 99 names are taken }
//   std::string last = numbered_path(99, ".mrx");
#pragma once

#include <string>

// Quick files are numbered from 1 to this.
constexpr int kNumberedMax = 99;

// "tarvik" + n on two digits + extension, in the pictures folder for ".bmp" and in the data
// folder otherwise (user_folders.h).
std::string numbered_path(int n, const char* extension);
// The first of tarvik01 .. tarvik99 with `extension` that does not exist; empty when all do.
// Any existing entry counts as taken, even one that cannot be read, so that a quick save never
// replaces a file.
std::string numbered_name(const char* extension);
