// What tarvik-cli says on its error output: refusals that end the run, warnings, progress
// lines, and numbers as its reports show them. Every line begins with "tarvik-cli: ".
//
// Functions: usage_error, failure, say, number, print_warning, print_notice, cannot_write,
// check_standard_output.
//
//   if (!ok) failure(message_fields(Msg::cli_cannot_read, {"--type", path}));   // exit 1
//   say(message_fields(Msg::cli_recording_ended, {number(seconds, 1)}));
//   printing.post_warning = print_warning;     // a FrontEnd record of the runner
#pragma once

#include <string>

#include "text/message_id.h"

// --quiet: warnings and progress lines are not printed.
extern bool quiet_run;

// Prints the problem and the usage text, and ends the program with status 2 (bad arguments).
[[noreturn]] void usage_error(const std::string& problem);
// Prints the problem and ends the program with status 1 (a ROM or a file could not be used).
[[noreturn]] void failure(const std::string& problem);
// One line on the error output.
void say(const std::string& line);
// A number as the reports show it, `decimals` digits after the point.
std::string number(double value, int decimals);
// The front end's warning operation: one line, unless the run is quiet.
void print_warning(void* user, Msg message);
// The front end's notice operation (a file completed from its journal, a printer failure):
// one line, quiet or not, since each names a file that something happened to.
void print_notice(void* user, MsgWith message, const char* detail);
// "OPTION: cannot write PATH: why", errno saying why (the writers set it when they fail).
std::string cannot_write(const char* option, const char* path);
// Registered with atexit: text that could not reach the standard output (a full disk, a
// closed pipe, /dev/full) is said, and the program ends with status 1 whatever it would have
// ended with.
void check_standard_output();
