// The stepping commands' goals and the stopwatch's text.
#include "debugger/stepping.h"

#include <cstdio>

#include "text/messages.h"

namespace {

// ED codes of the repeating block instructions: LDIR CPIR INIR OTIR LDDR CPDR INDR OTDR.
bool repeating_block(uint8_t op)
{
    return (op & 0xF4) == 0xB0;
}

bool is_return(uint8_t op, uint8_t next)
{
    if (op == 0xC9 || (op & 0xC7) == 0xC0)
        return true;                            // RET, RET cc
    return op == 0xED && (next & 0xC7) == 0x45; // RETN, RETI and their copies
}

} // namespace

StepGoal step_over_goal(const Vg5000Cpu& z)
{
    const uint8_t op = Vg5000Cpu::read(z, z.PC);
    int32_t length = 0;
    if (op == 0xCD || (op & 0xC7) == 0xC4)
        length = 3; // CALL nn, CALL cc,nn
    else if ((op & 0xC7) == 0xC7 || op == 0x76)
        length = 1; // RST n, HALT
    else if (op == 0x10)
        length = 2; // DJNZ
    else if (op == 0xED && repeating_block(Vg5000Cpu::read(z, static_cast<uint16_t>(z.PC + 1))))
        length = 2;
    if (length == 0)
        return {};
    return {StepKind::over, static_cast<uint16_t>(z.PC + length), z.SP};
}

StepGoal step_out_goal(const Vg5000Cpu& z)
{
    return {StepKind::out, 0, z.SP};
}

StepGoal run_to_goal(const Vg5000Cpu& z, uint16_t address)
{
    return {StepKind::cursor, address, z.SP};
}

bool step_goal_reached(const StepGoal& goal, const Vg5000Cpu& z, uint16_t last_pc)
{
    switch (goal.kind) {
    case StepKind::none:
        return true;
    case StepKind::over:
        return z.PC == goal.address && z.SP >= goal.sp;
    case StepKind::out:
        return z.SP > goal.sp && is_return(Vg5000Cpu::read(z, last_pc),
                                           Vg5000Cpu::read(z, static_cast<uint16_t>(last_pc + 1)));
    case StepKind::cursor:
        return z.PC == goal.address;
    }
    return true;
}

std::string stopwatch_text(int64_t cycles, int32_t cpu_khz)
{
    const double microseconds = cpu_khz > 0 ? static_cast<double>(cycles) * 1000.0 / cpu_khz : 0;
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", microseconds);
    if (text_language != 1)
        for (char* c = time; *c != '\0'; ++c)
            if (*c == '.')
                *c = ','; // the French decimal comma
    return message_fields(Msg::stopwatch, {std::to_string(cycles), time});
}
