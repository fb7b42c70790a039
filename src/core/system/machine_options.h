// The machine options both programs take on their command line: `--basic VERSION` (1.0 or 1.1)
// and `--ram KILOBYTES` (16, 32 or 48). Each program reads its own arguments; this file says
// which option names are the machine's, what each value means and how a bad value is refused.
//
// Functions: machine_option_parse, machine_option_refusal.
//
//   MachineOptions m;
//   if (machine_option_parse("--ram", "32", m) == MachineOptionParse::bad_value)
//       refuse(machine_option_refusal("--ram", "32", text_language));   // else m.ram_expansion ==
//       1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The machine chosen on a command line; -1 where an option was not given.
struct MachineOptions {
    int rom_version = -1;   // --basic: 0 for 1.0, 1 for 1.1
    int ram_expansion = -1; // --ram: 0 (16 KB), 1 (32 KB), 2 (48 KB)
};

// The names of the machine options, as typed ("--basic", "--ram").
extern const char* const kMachineOptionNames[2];

enum class MachineOptionParse {
    other_option, // `name` is not a machine option: nothing changed
    taken,        // the value was stored into the record
    bad_value,    // a machine option with a value it does not take: nothing changed
};

// Stores the value of the option `name` (with its leading "--") into `into`.
MachineOptionParse machine_option_parse(std::string_view name, std::string_view value,
                                        MachineOptions& into);

// The message refusing `value` for the machine option `name`, in `language` (0 French,
// 1 English).
std::string machine_option_refusal(std::string_view name, std::string_view value, int32_t language);
