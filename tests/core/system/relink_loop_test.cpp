// BASIC's relinking loop run by its trap against the same loop run by the processor, in
// budgets of many sizes: after every call every register (R, Q and WZ included) and the
// budget left, and at the end the cycles and the RAM, stay identical. The loop's bytes are all the
// image holds; the program has a line-number token, zero bytes after one, and links to be
// rewritten.
#include "system/relink_loop.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/test_machine.h"
#include "z80/z80.h"

namespace {

constexpr uint16_t kProgram = 0x49FC;
constexpr uint16_t kEnd = 0x2299;

struct State {
    std::vector<uint16_t> words;
    std::vector<uint8_t> bytes;
    int64_t cycles = 0;
    bool operator==(const State&) const = default;
};

// Runs the loop from its head over the program, `budget` cycles a call, to its end.
State run_loop(bool trapped, int32_t budget)
{
    uint8_t* image = machine.rom_images[0];
    std::memset(image, 0, kRomSize);
    std::memcpy(image + kRelinkLoop, kRelinkLoopBytes, sizeof kRelinkLoopBytes);
    image[kEnd] = 0x76; // HALT where the loop ends
    machine.rom = image;
    machine_map_memory(machine, cpu);
    if (trapped) {
        EXPECT_TRUE(relink_loop_patch(image));
    }
    // Three lines with wrong links: "10 GOTO 20" (its number a token: 0x0E 0x00 0x00 holds
    // zeros), "20 A=1", "30 END", then the zero link.
    const std::vector<uint8_t> program = {0x11, 0x11, 10, 0,    0x88, 0x0E, 0x00, 0x00, 0,
                                          0x22, 0x22, 20, 0,    'A',  '=',  '1',  0,    0x33,
                                          0x33, 30,   0,  0x80, 0,    0,    0};
    std::memset(machine.ram, 0, kRamSize);
    std::memcpy(machine.ram + (kProgram - kRamBase), program.data(), program.size());
    z80_reset(cpu);
    cpu.PC = kRelinkLoop;
    cpu.DE = kProgram;
    cpu.SP = 0x7000;
    int64_t cycles = 0;
    State s;
    for (int calls = 0; (cpu.iff & HALTED) == 0 && calls < 100000; ++calls) {
        const int32_t left = z80_execute(cpu, budget);
        cycles += budget - left;
        // After every call, where the loop stopped and how.
        for (const uint16_t w : {cpu.AF, cpu.DE, cpu.HL, cpu.PC, cpu.WZ, uint16_t(cpu.R),
                                 uint16_t(cpu.Q), uint16_t(left)})
            s.words.push_back(w);
    }
    EXPECT_EQ(cpu.PC, kEnd);
    EXPECT_NE(cpu.iff & HALTED, 0);
    relink_loop_unpatch(image);
    EXPECT_EQ(image[kRelinkLoop], kRelinkLoopBytes[0]);
    for (const uint16_t w : {cpu.BC, cpu.SP})
        s.words.push_back(w);
    s.bytes.assign(machine.ram, machine.ram + kRamSize);
    s.cycles = cycles;
    return s;
}

class RelinkLoopTest : public MachineTest {};

TEST_F(RelinkLoopTest, TheTrapRunsTheLoopAsTheProcessorDoes)
{
    const State rom = run_loop(false, 1 << 20);
    const uint16_t link = static_cast<uint16_t>(machine.ram[kProgram - kRamBase] |
                                                machine.ram[kProgram - kRamBase + 1] << 8);
    // The links now lead from line to line.
    EXPECT_EQ(link, kProgram + 9);
    for (int32_t budget : {1, 2, 5, 7, 11, 13, 29, 64, 100, 1 << 20}) {
        SCOPED_TRACE(budget);
        EXPECT_TRUE(run_loop(true, budget) == run_loop(false, budget));
    }
    EXPECT_TRUE(run_loop(true, 1 << 20) == rom);
}

} // namespace
