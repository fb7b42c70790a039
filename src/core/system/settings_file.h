// The settings file "tarvik.ini" in the configuration folder (config_file, user_folders.h):
// the one place that gathers the fields kept between runs from the records that own them, and
// scatters them back. It holds the machine's configuration (MachineConfig), the language
// (text_language), the zoom (DisplayState), the volume (SoundOut), the tape's path and write
// protection (TapeImage), the typing file (KeySim.text_path) and the debugger's breakpoint,
// dump and load addresses, fill byte and breakpoint list (Debugger). Desktop-only preferences
// are not here: the desktop keeps its own file.
//
// "tarvik.ini" is binary, numbers big-endian: a 32-byte header (offset: content)
//   0 format mark 4 | 1 language | 2 rom_version | 3 ram_expansion | 4-5 cpu_khz |
//   6 bit 0 tape write protection, bit 1 tape_audible | 7-8 zoom_width | 9-10 zoom_height |
//   11 volume | 12-15 zero | 16-17 breakpoint | 18-19 dump_address | 20-21 load_address |
//   22 fill_byte | 23-31 zero
// followed by the tape path and the text path, each zero-terminated, then, when the debugger's
// breakpoint list is not empty, the list in its text form (a line each, debugger/breakpoints.h)
// ended by a zero. A field outside its accepted range keeps its default; the others are still
// taken. The list is one block this program owns: a save writes the list it has, whole, over
// whatever the file held; a load replaces the list with the lines of the block that read (up
// to its zero, the end of the file or kSettingsBreakpointsMax - 1 bytes), each line that does
// not read left out with a notice (MsgWith::settings_breakpoint_dropped).
//
// The file belongs to the process, not to a machine: the fields are gathered from and scattered
// into the machine a function is given, and what the program last read or wrote is remembered
// once per process (so that a save writes only what this program changed).
//
// Functions: settings_gather, settings_scatter, settings_defaults, settings_load, settings_save,
// settings_startup.
//
//   bool read = settings_startup(m);  // start_dir, defaults, file, line_period, ram_top
//   m.config.cpu_khz = 8000;          // other code reads and writes the owning records
//   settings_save(m);                 // at exit, after zoom_from_window
#pragma once

#include <cstdint>

#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/sound_out.h"
#include "machine/config.h"
#include "media/start_dir.h"

struct Vg5000;

constexpr const char* kSettingsFileName = "tarvik.ini";
constexpr int kSettingsHeaderSize = 32;        // bytes before the two paths
constexpr uint8_t kSettingsFormatMark = 4;     // byte 0 of every settings file
constexpr int kSettingsPathSize = 260;         // most bytes of one path in the file, terminator
                                               // included (the size of the records' path fields)
constexpr int kSettingsBreakpointsMax = 65536; // most bytes of the breakpoint block, its zero
                                               // included

// Every value the file holds, as the owning records hold it.
struct SettingsFields {
    int32_t language;                  // text_language: 0 French, 1 English
    int32_t rom_version;               // MachineConfig.rom_version
    int32_t ram_expansion;             // MachineConfig.ram_expansion
    int32_t cpu_khz;                   // MachineConfig.cpu_khz
    int32_t tape_audible;              // MachineConfig.tape_audible
    int32_t zoom_width;                // DisplayState.zoom_width
    int32_t zoom_height;               // DisplayState.zoom_height
    int32_t volume;                    // SoundOut.volume
    int32_t write_protected;           // TapeImage.write_protected
    int32_t breakpoint;                // Debugger.breakpoint
    int32_t dump_address;              // Debugger.dump_address
    int32_t load_address;              // Debugger.load_address
    int32_t fill_byte;                 // Debugger.fill_byte
    char tape_path[kSettingsPathSize]; // TapeImage.path
    char text_path[kSettingsPathSize]; // KeySim.text_path
};

// The values of a first start.
inline constexpr SettingsFields kSettingsDefaults = {0,
                                                     kMachineConfigDefaults.rom_version,
                                                     kMachineConfigDefaults.ram_expansion,
                                                     kMachineConfigDefaults.cpu_khz,
                                                     kMachineConfigDefaults.tape_audible,
                                                     kZoomDefault,
                                                     kZoomDefault,
                                                     kVolumeDefault,
                                                     1,
                                                     0,
                                                     0,
                                                     kDebuggerDefaultLoadAddress,
                                                     kDebuggerDefaultFillByte,
                                                     {},
                                                     {}};

// The values from m's records (and the language), and back.
SettingsFields settings_gather(const Vg5000& m);
void settings_scatter(Vg5000& m, const SettingsFields& fields);

// Every field of m kept in the settings file to its default: French, Basic 1.1, 16 KB, 4000 kHz,
// tape audible and write-protected, zoom 200 % x 200 %, volume 4, no tape path, no text path,
// breakpoint 0, dump address 0, load address 0x4000, fill byte 0xFF, no breakpoint list.
void settings_defaults(Vg5000& m);

// Reads config_file("tarvik.ini") (the configuration folder, else start_dir) over m's current
// fields. Returns false, changing nothing, when the file cannot be opened, is shorter than 32
// bytes or does not begin with 4; the front end then takes the system's language. A path whose
// terminator does not come within 260 bytes is refused (that field keeps its value); a path cut by
// the end of the file is taken as read. A file taken over from the start folder in this run
// (user_folders_taken_over) mounts its tape protected, to be written only once the user has
// agreed (TapeImage.write_back).
bool settings_load(Vg5000& m);

// Writes config_file("tarvik.ini") from m's fields: the header, then the tape path and the text
// path (at most 259 characters each) with their terminators, through file_replace, so a failed
// write leaves the old file as it was. The tape's write protection is stored set while its
// write-back has not been agreed to (TapeImage.write_back). Two programs may share the file: once
// this one has read or written it, a save re-reads it and writes only the fields this program
// changed since, over what the file holds (after settings_defaults the values are written whole).
// Returns false on any failure; a read-only file is left alone with warning
// Msg::settings_read_only, other failures give no message. The caller first brings the zoom up to
// date with zoom_from_window.
bool settings_save(Vg5000& m);

// Start-up of m: start_dir = current directory + separator, settings_defaults, settings_load,
// Machine.line_period from cpu_khz, Machine.ram_top from ram_expansion. Returns what
// settings_load returned; the front end then labels its title and menu in the language and,
// when false, shows the about box.
bool settings_startup(Vg5000& m);
