// Scripted runs: a Lua 5.4 program drives the machine through the table `vg` (the machine,
// its input, what it shows, breakpoints), checks what it sees with `expect` and ends with an
// exit status. Everything happens in emulated time, so a script gives the same result run
// after run. The functions are described in docs/scripting.md.
//
// A script is a program: it runs with the user's rights and Lua's standard libraries.
// A runaway script is stopped by a limit on the Lua instructions it runs.
//
// Functions: script_run.
//
//   const ScriptResult r = script_run(m, "check.lua", {"game.k7"});   // m set up before
//   if (!r.message.empty()) std::fprintf(stderr, "%s\n", r.message.c_str());
//   return r.status;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Vg5000;

// Exit statuses of a script.
constexpr int kScriptDone = 0;         // the script ended, every expectation held
constexpr int kScriptExpectFailed = 1; // an expect() did not hold
constexpr int kScriptError = 2;        // syntax, argument, limit, file: the script is wrong
constexpr int64_t kScriptInstructionLimit = 1000000000; // Lua instructions per run, by default

struct ScriptResult {
    int status = kScriptDone; // kScriptDone ... kScriptError, or what vg.exit asked for
    std::string message;      // "file:line: what went wrong"; empty when nothing did
    bool exit_asked = false;  // the script ended through vg.exit (a program may end with it)
};

// Runs the script at `path` on the machine `m` as it stands (ROM chosen, reset), its arguments
// in the global table `arg` (arg[0] the path). Lua's `print` writes to the standard output.
ScriptResult script_run(Vg5000& m, const std::string& path, const std::vector<std::string>& args,
                        int64_t instruction_limit = kScriptInstructionLimit);
