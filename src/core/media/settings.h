// The user's settings (machine, tape behaviour, volume, zoom, language) and their file
// "tarvik.ini" in the configuration folder (user_folders.h). The file also keeps fields of
// other records: TapeImage.write_protected and path, KeySim.text_path, and
// Debugger.breakpoint, dump_address, load_address and fill_byte.
//
// "tarvik.ini" is binary, numbers big-endian: a 32-byte header (offset: content)
//   0 format mark 4 | 1 language | 2 rom_version | 3 ram_expansion | 4-5 cpu_khz |
//   6 bit 0 tape write protection, bit 1 tape_audible | 7-8 zoom_width | 9-10 zoom_height |
//   11 volume | 12-15 zero | 16-17 breakpoint | 18-19 dump_address | 20-21 load_address |
//   22 fill_byte | 23-31 zero
// followed by the tape path and the text path, each zero-terminated. A field outside its
// accepted range keeps its default; the others are still taken.
//
// Functions: settings_defaults, settings_load, settings_save, settings_startup,
// zoom_from_window, zoom_picture_size.
//
//   bool read = settings_startup();   // start_dir, defaults, file, line_period, ram_top
//   settings.cpu_khz = 8000;          // other code reads and writes the fields directly
//   settings_save();                  // at exit, after zoom_from_window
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

constexpr const char* kSettingsFileName = "tarvik.ini";
constexpr int kSettingsHeaderSize = 32;      // bytes before the two paths
constexpr uint8_t kSettingsFormatMark = 4;   // byte 0 of every settings file
constexpr int kSettingsPathSize = 260;       // most bytes of one path in the file, terminator
                                             // included (the size of the records' path fields)
constexpr char kPathSeparator = '/';         // ends start_dir

// Accepted ranges of the header fields.
constexpr int32_t kCpuKhzMin = 400;
constexpr int32_t kCpuKhzMax = 40000;
constexpr int32_t kZoomMin = 1;
constexpr int32_t kZoomMax = 999;
constexpr int32_t kVolumeMax = 8;

// Pixels of the picture at a zoom of 100 % (the 40-column screen).
constexpr int kZoomBaseWidth = 336;
constexpr int kZoomBaseHeight = 270;

// Every field kept in the settings file to its default: French, Basic 1.1, 16 KB, 4000 kHz,
// tape audible and write-protected, zoom 200 % x 200 %, volume 4, no tape path, no text path,
// breakpoint 0, dump address 0, load address 0x4000, fill byte 0xFF.
void settings_defaults();

// Reads config_file("tarvik.ini") (the configuration folder, else start_dir) over the current fields. Returns false, changing nothing,
// when the file cannot be opened, is shorter than 32 bytes or does not begin with 4; the
// front end then shows the about box. A path whose terminator does not come within 260 bytes
// is refused (that field keeps its value); a path cut by the end of the file is taken as read.
bool settings_load();

// Writes config_file("tarvik.ini"): the header, then the tape path and the text path (at most
// 259 characters each) with their terminators. The bytes go to "tarvik.ini.tmp" beside it,
// which is then renamed over the old file, so a failed write leaves the old file as it was.
// Returns false on any failure, without a message. The caller first brings the zoom up to date
// with zoom_from_window.
bool settings_save();

// Start-up: start_dir = current directory + separator, settings_defaults, settings_load,
// Machine.line_period from cpu_khz, Machine.ram_top from ram_expansion. Returns what
// settings_load returned; the front end then labels its title and menu in the language and,
// when false, shows the about box.
bool settings_startup();

// Sets zoom_width and zoom_height from the picture area's size in pixels (the main window less
// its frame, caption, menu and status bar), rounded to the nearest percent of 336 x 270 and
// kept within 1-999. A zero or negative size (a minimised window) leaves the zoom unchanged.
void zoom_from_window(int picture_width, int picture_height);

// The picture size for the current zoom: (zoom_width x 336 + 50) / 100 by
// (zoom_height x 270 + 50) / 100 pixels, a zoom outside 1-999 counting as its nearest bound.
void zoom_picture_size(int* picture_width, int* picture_height);
