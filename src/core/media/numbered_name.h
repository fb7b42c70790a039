// The numbered files of the quick keys: tarvik01, tarvik02, ... with an extension, screenshots
// in the pictures folder and snapshots in the data folder. Snapshots (F11) and screenshots
// (F12) each take the first free number: snapshots up to 99, screenshots on past it
// (tarvik100.png, ...).
//
// Functions: numbered_path, numbered_name.
//
//   std::string name = numbered_name(".png", kScreenshotNumberMax);   // ~/Pictures/tarvik03.png
//   if (name.empty()) { every name is taken }
//   std::string last = numbered_path(99, ".mrx");
#pragma once

#include <string>

// Quick snapshots are numbered from 1 to this.
constexpr int kNumberedMax = 99;
// Quick screenshots from 1 to this: no limit a user meets, but an end to the search in a
// folder that says of every name that it is taken.
constexpr int kScreenshotNumberMax = 99999;

// "tarvik" + n on at least two digits + extension, in the pictures folder for the screenshots'
// ".png" and ".bmp" and in the data folder otherwise (user_folders.h).
std::string numbered_path(int n, const char* extension);
// The first of tarvik01 .. tarvik<last> with `extension` that does not exist; empty when all
// do. Any existing entry counts as taken, even one that cannot be read, so that a quick save
// never replaces a file.
std::string numbered_name(const char* extension, int last = kNumberedMax);
