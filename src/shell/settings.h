// The user's settings (machine, tape behaviour, volume, zoom, language) and their file
// "tarvik.ini" in the start-up directory.
//
// Functions: settings_defaults, settings_load, settings_save, settings_startup,
// zoom_from_window.
//
//   settings_startup();          // start_dir, defaults, file, line_period, ram_top
//   settings.cpu_khz = 8000;     // other code reads and writes the fields directly
//   settings_save();             // at exit
#pragma once

#include <cstdint>
#include <string>

struct Settings {
    int32_t language;        // 0 French, 1 English
    int32_t rom_version;     // 0 Basic 1.0, 1 Basic 1.1
    int32_t ram_expansion;   // 0 standard 16 KB, 1 +16 KB, 2 +32 KB
    int32_t cpu_khz;         // processor clock in kHz, 400-40000
    int32_t tape_audible;    // 1: the ROM's own bit output runs after a byte is written to tape
    int32_t zoom_width;      // picture width in percent of 336 pixels
    int32_t zoom_height;     // picture height in percent of 270 pixels
    int32_t volume;          // sound level factor 0-8
};

extern Settings settings;
// The start-up directory with a trailing separator; holds tarvik.ini and the numbered files.
extern std::string start_dir;
