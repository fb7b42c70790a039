// Finding and checking the two BASIC ROM images. The repository carries no ROM bytes: the
// images are read from "vg5k10.bin" and "vg5k11.bin" and checked by size (kRomSize, 16,384
// bytes) and MD5 digest.
//
// Functions: rom_load_images, rom_search_dirs.
//
//   RomLoadReport r = rom_load_images(nullptr);   // the standard places
//   if (!r.usable[0] && !r.usable[1]) { fatal: r.message }
//   if (!r.message.empty()) { tell the user: r.message }   // one image only: it says which runs
#pragma once

#include <string>
#include <vector>

struct RomLoadReport {
    bool usable[2];        // image 0 ("Basic 1.0") and 1 ("Basic 1.1") loaded and verified
    std::string message;   // what went wrong, naming files, expectations and places searched,
                           // and which image the machine runs on; empty when both are usable
};

// Display names, file names and MD5 digests (lower-case hex) of the two images, by index.
extern const char* const kRomNames[2];
extern const char* const kRomFiles[2];
extern const char* const kRomDigests[2];

// The directories searched, in order, without repeats: `extra_dir` when given, roms/ in the
// start-up directory (start_dir, or the current directory before it is set), roms/ beside
// the executable, the installed data directory's roms/.
std::vector<std::string> rom_search_dirs(const char* extra_dir);
// Loads both images into Machine.rom_images and sets Machine.rom_usable; an unusable image
// leaves its slot zero-filled. The first file of each name that passes the checks is taken.
RomLoadReport rom_load_images(const char* extra_dir);
