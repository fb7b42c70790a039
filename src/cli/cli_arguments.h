// tarvik-cli's arguments: what a run is asked to do, read from the command line, and the
// language of its messages, read from the environment. A bad argument ends the program with
// the usage text (status 2); a file that must exist and cannot be read ends it with status 1.
//
// Functions: language_from_environment, parse_arguments, refuse_output_onto_input.
//
//   text_language = language_from_environment();
//   const Options o = parse_arguments(argc, argv);   // --help and --version end here
//   if (o.tape != nullptr) mount it ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/open_kind.h"
#include "media/tape_convert.h"
#include "system/machine_options.h"

struct Options {
    const char* rom_dir = nullptr;
    MachineOptions machine; // --basic (-1: 1.1, or the one image that is usable), --ram
    int khz = 4000;
    double seconds = 3.0;
    double tape_wait = 900.0; // most extra emulated seconds for a recording in progress
    const char* screenshot = nullptr;
    bool screen_text = false;
    bool bench = false;
    const char* tape = nullptr;
    bool tape_write = false;
    const char* type = nullptr;
    const char* load_snapshot = nullptr;
    const char* save_snapshot = nullptr;
    const char* load_state = nullptr; // --load-state FILE.tvs: restored before the run
    const char* save_state = nullptr; // --save-state FILE.tvs: written at its end
    const char* printer_dir = nullptr;
    const char* k7_to_wav[2] = {nullptr, nullptr}; // IN.k7, OUT.wav
    const char* wav_to_k7[2] = {nullptr, nullptr}; // IN.wav, OUT.k7
    TapeBaud baud = kBaud1200;
    const char* load_bas = nullptr;                // listing entered after the reset
    bool run_bas = true;                           // --run (default) / --no-run after it
    const char* save_bas = nullptr;                // the program in memory written after the run
    const char* bas_to_k7[2] = {nullptr, nullptr}; // IN.bas, OUT.k7
    const char* k7_to_bas[2] = {nullptr, nullptr}; // IN.k7 (or a sound tape), OUT.bas
    const char* k7_name = nullptr;                 // --name of --bas-to-k7
    bool quiet = false;
    const char* open = nullptr;           // FILE: a tape, snapshot or listing loaded and started
    const char* script = nullptr;         // --script FILE.lua: the run is the script's
    std::vector<std::string> script_args; // the arguments after the script's name
    const char* trace = nullptr;          // --trace FILE: every instruction run written there
    int64_t trace_count = 0;              // --trace-count N: that many (0: to the run's end)
    const char* symbols = nullptr;        // --symbols FILE: labels for the trace's addresses
};

// 0 (French) for a locale name beginning with "fr", 1 (English) for any other; the first set
// of LC_ALL, LC_MESSAGES and LANG decides, as for every program of the system.
int language_from_environment();

// Reads the arguments (the program's name first). --help and --version print and end the
// program; a bad argument or combination ends it through usage_error or failure, an output
// that is also an input among them (refuse_output_onto_input).
Options parse_arguments(int argc, char** argv);

// An output that is the same file as an input (one device and inode) would be overwritten by
// it or overwrite it (the tape's write-back, a snapshot saved over the tape it holds): ends
// the program through usage_error before anything runs. `tape_file` is the tape in the unit
// when it did not come from --tape (a snapshot's), or null.
void refuse_output_onto_input(const Options& o, const char* tape_file);
