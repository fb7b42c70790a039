// The desktop program's command line: `tarvik [options] [FILE]`. FILE is a K7 tape (mounted,
// and with --run loaded and started), a snapshot (restored), a BASIC listing (loaded, and with
// --run started) or a text file (typed); --run is on for a file given here unless --no-run is
// given. --basic, --ram and --language override the settings for this run; --fullscreen
// starts in full screen; --script runs a Lua script once the window shows (the arguments
// after it are the script's, there is no FILE then); --record records a replay from the start.
//
// Functions: command_line_parse.
//
//   CommandLine c = command_line_parse(QCoreApplication::arguments());
//   if (c.exit_code >= 0) { print c.output; return c.exit_code; }   // --help, --version, errors
//   if (!c.file.isEmpty()) open_file(m, c.file, c.run, error);
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    QString file;           // the file to open; empty: none
    bool run = false;       // load and start the tape's first recording
    int rom_version = -1;   // --basic: 0 for 1.0, 1 for 1.1; -1 not given
    int ram_expansion = -1; // --ram: 0 (16 KB), 1 (32 KB), 2 (48 KB); -1 not given
    int language = -1;      // --language: 0 French, 1 English; -1 not given
    bool full_screen = false;
    QString script;          // --script FILE.lua: run once the window shows; empty: none
    QStringList script_args; // with --script, the arguments after it (the script's own)
    QString record;          // --record FILE.tvr: a replay recorded from power-on, written at
                             // File > Stop recording or the exit; empty: none
    int exit_code = -1;      // >= 0: end at once with this status after printing `output`
    QString output;          // the help or version text (status 0) or the error (status 2)
};

// Parses the arguments (the program's name first) with QCommandLineParser.
CommandLine command_line_parse(const QStringList& arguments);
