// Finding and checking the two BASIC ROM images. The repository carries no ROM bytes: the
// images are read from "vg5k10.bin" and "vg5k11.bin" and checked by size and MD5 digest.
//
// Functions: rom_load_images, rom_search_dirs.
//
//   RomLoadReport r = rom_load_images(nullptr);   // the standard places
//   if (!r.usable[0] && !r.usable[1]) { fatal: r.message }
//   settings.rom_version = r.usable[settings.rom_version] ? settings.rom_version : !settings.rom_version;
#pragma once

#include <string>
#include <vector>

struct RomLoadReport {
    bool usable[2];        // image 0 ("Basic 1.0") and 1 ("Basic 1.1") loaded and verified
    std::string message;   // what went wrong, naming files, expectations and places searched;
                           // empty when both images are usable
};

// The directories searched, in order: roms/ in the start-up directory, roms/ beside the
// executable, the installed data directory. `extra_dir`, when given, is searched first.
std::vector<std::string> rom_search_dirs(const char* extra_dir);
// Loads both images into Machine.rom_images; an unusable image leaves its slot zero-filled.
RomLoadReport rom_load_images(const char* extra_dir);
