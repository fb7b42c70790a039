// The trace's lines against the single-step cases of the shared Z80 data: every case that runs
// in RAM without a port access is put in a machine with 48 KB, traced for one instruction,
// and its line gives the case's address, the bytes at it, the registers it started from and
// the cycles the chip took; every hundredth case also through the trace file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "debugger/trace_line.h"
#include "debugger/trace_writer.h"
#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "support/shared_data.h"
#include "support/single_step_cases.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

// Whether every byte the case reads or writes lies in the 48 KB of RAM.
bool in_ram(const single_step::Case& c)
{
    for (const auto& [address, value] : c.memory_before)
        if (address < 0x4000)
            return false;
    for (const auto& [address, value] : c.memory_after)
        if (address < 0x4000)
            return false;
    return true;
}

// Puts the case in the machine: its bytes in a cleared RAM, its registers, no event due within
// the instruction.
void set_up(Vg5000& m, const single_step::Case& c)
{
    std::memset(m.machine.ram, 0, sizeof m.machine.ram);
    for (const auto& [address, value] : c.memory_before)
        mem_write(m.cpu, address, value);
    single_step::load_state(m.cpu, c.before);
    m.machine.irq_cycles = m.machine.line_cycles = m.machine.blink_cycles = 0;
}

// The line a trace of the case's instruction writes: in memory, or through the trace file
// (empty when it was not written).
std::string traced_line(Vg5000& m, const single_step::Case& c, bool through_file)
{
    set_up(m, c);
    if (!through_file) {
        std::string line = trace_line(m.cpu, nullptr);
        trace_line_cycles(line, run_instruction(m));
        return line;
    }
    TraceWriter trace;
    if (!trace_start(trace, "case.trace", 1, m.cpu, nullptr, m.machine.cycle_clock,
                     m.machine.irq_count))
        return {};
    run_instruction(m);
    trace_step(trace, m.cpu, nullptr, m.machine.cycle_clock, m.machine.irq_count);
    if (!trace_stop(trace))
        return {};
    std::ifstream file("case.trace");
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

TEST(TraceCases, EachLineIsTheInstructionTheCaseRan)
{
    const std::string dir = shared_path("z80-tests/chip"); // the chip's rule set: WZ and Q too
    TARVIK_REQUIRE_SHARED(dir + "/base.txt");
    ScratchDir scratch;
    auto m = std::make_unique<Vg5000>();
    hard_reset(*m);
    m->config.ram_expansion = 2;
    machine_select_ram(m->machine, m->cpu, m->config);
    int checked = 0;
    for (const char* name :
         {"base.txt", "cb.txt", "ed.txt", "dd.txt", "fd.txt", "ddcb.txt", "fdcb.txt"}) {
        std::ifstream file(dir + "/" + name);
        ASSERT_TRUE(file) << name;
        single_step::Case c;
        int line_number = 0;
        std::string error;
        while (single_step::read_case(file, c, line_number, error)) {
            // A port access would be answered by the machine, not by the case; HALT and EI
            // hold something over into the next instruction.
            const uint16_t pc = uint16_t(c.before[single_step::PC]);
            uint8_t opcode = 0;
            for (const auto& [address, value] : c.memory_before)
                if (address == pc)
                    opcode = value;
            if (!c.ports.empty() || !in_ram(c) || opcode == 0x76 || opcode == 0xFB)
                continue;
            Vg5000Cpu start{};
            single_step::load_state(start, c.before);
            const std::string line = traced_line(*m, c, false);
            // One case in a hundred also through the file, which must hold the same line.
            if (checked % 100 == 0) {
                ASSERT_EQ(traced_line(*m, c, true), line) << c.name;
            }
            SCOPED_TRACE(c.name + ": " + line);
            char address[8];
            std::snprintf(address, sizeof address, "%04X  ", pc);
            ASSERT_EQ(line.rfind(address, 0), 0u);
            // The bytes column: the case's bytes from its address on.
            std::istringstream bytes(line.substr(6, kTraceBytesWidth));
            unsigned byte = 0;
            for (uint16_t at = pc; bytes >> std::hex >> byte; ++at) {
                uint8_t expected = 0;
                for (const auto& [a, value] : c.memory_before)
                    if (a == at)
                        expected = value;
                ASSERT_EQ(byte, expected) << "byte at " << at;
            }
            EXPECT_NE(line.find(trace_registers_text(start)), std::string::npos);
            const std::string cycles = "  " + std::to_string(c.cycles);
            ASSERT_GE(line.size(), cycles.size());
            EXPECT_EQ(line.substr(line.size() - cycles.size()), cycles);
            ++checked;
        }
        EXPECT_TRUE(error.empty()) << name << ": " << error;
        if (HasFailure())
            return;
    }
    EXPECT_GT(checked, 5000);
}
