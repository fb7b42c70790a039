// The machine options both command lines read: each value, the refusals, other options.
#include <gtest/gtest.h>

#include "system/machine_options.h"

TEST(MachineOptions, ValuesRefusalsAndOtherOptions)
{
    struct Case {
        const char* name;
        const char* value;
        MachineOptionParse result;
        int rom_version, ram_expansion; // the record after the call, from -1 / -1
    } cases[] = {
        {"--basic", "1.0", MachineOptionParse::taken, 0, -1},
        {"--basic", "1.1", MachineOptionParse::taken, 1, -1},
        {"--basic", "2.0", MachineOptionParse::bad_value, -1, -1},
        {"--basic", "", MachineOptionParse::bad_value, -1, -1},
        {"--ram", "16", MachineOptionParse::taken, -1, 0},
        {"--ram", "32", MachineOptionParse::taken, -1, 1},
        {"--ram", "48", MachineOptionParse::taken, -1, 2},
        {"--ram", "64", MachineOptionParse::bad_value, -1, -1},
        {"--ram", "32 ", MachineOptionParse::bad_value, -1, -1},
        {"--khz", "16", MachineOptionParse::other_option, -1, -1},
        {"basic", "1.0", MachineOptionParse::other_option, -1, -1},
    };
    for (const Case& c : cases) {
        MachineOptions m;
        EXPECT_EQ(machine_option_parse(c.name, c.value, m), c.result) << c.name << " " << c.value;
        EXPECT_EQ(m.rom_version, c.rom_version) << c.name << " " << c.value;
        EXPECT_EQ(m.ram_expansion, c.ram_expansion) << c.name << " " << c.value;
    }
    // The refusal is in the language asked for, whatever the current one.
    EXPECT_EQ(machine_option_refusal("--ram", "64", 1), "--ram: \"64\" is not 16, 32 or 48");
    EXPECT_EQ(machine_option_refusal("--basic", "2", 0), "--basic : \"2\" n'est ni 1.0 ni 1.1");
}
