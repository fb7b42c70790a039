// Finding and checking the two BASIC ROM images and the video chip's character ROM. The
// repository carries no ROM bytes: the images are read from "vg5k10.bin" and "vg5k11.bin" (in
// any letter case) and checked by size (kRomSize, 16,384 bytes) and MD5 digest; "charset.rom"
// (kChargenSize, 8,192 bytes, and its digest), when present in the same places, replaces the
// built-in character generator. Without it, or when it fails its checks, the built-in font
// stays. The reports are in the current language.
//
// Functions: rom_search_dirs, rom_user_dir, rom_load_images, rom_install, rom_charset_message.
//
//   RomLoadReport r = rom_load_images(m, nullptr);   // the standard places, into machine m
//   if (!r.usable[0] && !r.usable[1]) { fatal: r.message, offer rom_install(chosen, text) }
//   if (!r.message.empty()) { tell the user: r.message }   // one image only: it says which runs
#pragma once

#include <string>
#include <vector>

#include "text/message_id.h"

struct Vg5000;

struct RomLoadReport {
    bool usable[2];          // image 0 ("Basic 1.0") and 1 ("Basic 1.1") loaded and verified
    bool charset_rom;        // the character ROM image was loaded, verified and is in use
    std::string message;     // what went wrong, naming the files found, the expectations, each
                             // place searched once, and which image the machine runs on; then a
                             // character ROM file that failed its checks (ignored). Empty when
                             // all is well (no character ROM at all is not a fault)
    std::string problems[2]; // the part of message about image 0 / 1; empty when usable
    std::string searched;    // the part of message listing the places searched (or empty)
    int files_found = 0;     // BASIC ROM files found under their names, usable or not (0: none
                             // anywhere, a first start)
};

// Display names, file names and MD5 digests (lower-case hex) of the two images, by index.
extern const char* const kRomNames[2];
extern const char* const kRomFiles[2];
extern const char* const kRomDigests[2];
// File name and MD5 digest of the character ROM image.
extern const char* const kCharsetFile;
extern const char* const kCharsetDigest;

// The data folders whose "tarvik/roms" is searched, the user's first. The desktop program sets
// them from its toolkit's standard places; left empty, xdg_data_dirs() (user_folders.h) gives
// them from the environment. Per process: every machine of the program looks in the same places.
extern std::vector<std::string> rom_data_dirs;

// The directories searched, in order, without repeats: `extra_dir` when given, "tarvik/roms"
// in each data folder, "../share/tarvik/roms" from the executable's directory (any install
// prefix), then "roms" in the start-up directory (start_dir, or the current directory).
std::vector<std::string> rom_search_dirs(const char* extra_dir);
// The user's own ROM folder, the first data folder's "tarvik/roms", where rom_install copies.
std::string rom_user_dir();
// Loads both images into m's Machine.rom_images and sets Machine.rom_usable; an unusable
// image leaves its slot zero-filled. The first file of each name that passes the checks is
// taken. The character generator takes the first character ROM image that passes them
// (ef9345_set_chargen), else the built-in one.
RomLoadReport rom_load_images(Vg5000& m, const char* extra_dir);
// Checks the file at `path` against both images and copies it, under its image's file name,
// into rom_user_dir() (created when missing), with the character ROM image when a good one lies
// beside it. Returns the image's index, or -1 when the file is not one of the images or cannot
// be copied; `message` says what was done or what went wrong.
int rom_install(const char* path, std::string& message);
// The line that says which font m's character generator uses.
Msg rom_charset_message(const Vg5000& m);
