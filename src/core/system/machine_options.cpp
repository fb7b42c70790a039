// The machine options of the command lines: --basic and --ram.
#include "system/machine_options.h"

#include "text/messages.h"

const char* const kMachineOptionNames[2] = {"--basic", "--ram"};

namespace {

// The values each option takes, by the index they stand for; nullptr ends a list.
constexpr const char* kBasicValues[] = {"1.0", "1.1", nullptr};
constexpr const char* kRamValues[] = {"16", "32", "48", nullptr};

int value_index(const char* const* values, std::string_view value)
{
    for (int i = 0; values[i] != nullptr; ++i)
        if (value == values[i])
            return i;
    return -1;
}

} // namespace

MachineOptionParse machine_option_parse(std::string_view name, std::string_view value,
                                        MachineOptions& into)
{
    const bool basic = name == kMachineOptionNames[0];
    if (!basic && name != kMachineOptionNames[1])
        return MachineOptionParse::other_option;
    const int index = value_index(basic ? kBasicValues : kRamValues, value);
    if (index < 0)
        return MachineOptionParse::bad_value;
    (basic ? into.rom_version : into.ram_expansion) = index;
    return MachineOptionParse::taken;
}

std::string machine_option_refusal(std::string_view name, std::string_view value, int32_t language)
{
    return message_fields_in(
        language, name == kMachineOptionNames[0] ? Msg::cli_bad_basic : Msg::cli_bad_ram, {value});
}
