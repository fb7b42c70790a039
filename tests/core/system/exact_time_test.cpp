// The machine's path does not depend on how its time is cut into run_cycles calls: machines
// booted alike, typing a program that prints, scrolls and beeps, then loading a game from its
// tape (it starts itself and draws its title), run in chunks of 1, 7, 181 and 10000 cycles and in a
// random mix, are in the same state whenever the cycles asked of each add up to the same count, and
// give the same sound samples. The debugger's steps meet the 50 Hz interrupt where a free run does,
// and leave the screen as a free run leaves it.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "debugger/debugger.h"
#include "devices/key_sim.h"
#include "machine/config.h"
#include "support/machine_fixture.h"
#include "support/shared_data.h"
#include "system/debugger_commands.h"
#include "system/key_sim_steps.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

constexpr int64_t kSecond = 4000000; // cycles of one emulated second at 4000 kHz

// A fresh machine on BASIC 1.1, hard-reset.
std::unique_ptr<Vg5000> booted_machine()
{
    auto m = std::make_unique<Vg5000>();
    rom_load_images(*m, shared_path("roms").c_str());
    m->config.rom_version = 1;
    hard_reset(*m);
    return m;
}

// Has the typing engine type `text` through its trap, as fast as the ROM reads it.
void type_into(Vg5000& m, const std::string& text)
{
    m.key_sim.burst = 256;
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
}

// Every part of the state the chunking could change, compared field by field.
void expect_same_state(const Vg5000& a, const Vg5000& b, int64_t asked, const char* how)
{
    SCOPED_TRACE(testing::Message() << how << " after " << asked << " cycles");
    ASSERT_EQ(std::memcmp(&a.cpu, &b.cpu, Z80_SNAPSHOT_BYTES), 0)
        << "registers, PC " << a.cpu.PC << " " << b.cpu.PC;
    EXPECT_EQ(a.cpu.WZ, b.cpu.WZ);
    EXPECT_EQ(a.cpu.Q, b.cpu.Q);
    EXPECT_EQ(a.machine.cycle_clock, b.machine.cycle_clock);
    EXPECT_EQ(a.machine.irq_cycles, b.machine.irq_cycles);
    EXPECT_EQ(a.machine.irq_count, b.machine.irq_count);
    EXPECT_EQ(a.machine.line_cycles, b.machine.line_cycles);
    EXPECT_EQ(a.machine.line_number, b.machine.line_number);
    EXPECT_EQ(a.machine.blink_cycles, b.machine.blink_cycles);
    EXPECT_EQ(a.machine.blink_phase, b.machine.blink_phase);
    EXPECT_EQ(a.machine.sound_level, b.machine.sound_level);
    EXPECT_EQ(a.ef9345.busy, b.ef9345.busy);
    EXPECT_EQ(a.tape.position, b.tape.position);
    EXPECT_EQ(key_sim_typed(a.key_sim), key_sim_typed(b.key_sim));
    EXPECT_EQ(std::memcmp(a.machine.ram, b.machine.ram, kRamSize), 0) << "RAM";
    EXPECT_EQ(std::memcmp(a.ef9345.vram, b.ef9345.vram, sizeof a.ef9345.vram), 0) << "video RAM";
    EXPECT_EQ(std::memcmp(a.ef9345.reg, b.ef9345.reg, sizeof a.ef9345.reg), 0) << "registers";
    EXPECT_EQ(std::memcmp(a.screen.pixels, b.screen.pixels, sizeof a.screen.pixels), 0)
        << "picture";
}

// Runs the machine behind until both clocks agree, an instruction at a time; false when they
// cannot (the two are not on the same path).
bool align_clocks(Vg5000& a, Vg5000& b)
{
    for (int guard = 0; guard < 1000000; ++guard) {
        if (a.machine.cycle_clock == b.machine.cycle_clock)
            return true;
        run_instruction(a.machine.cycle_clock < b.machine.cycle_clock ? a : b);
    }
    return false;
}

} // namespace

TEST(ExactTime, ThePathDoesNotDependOnTheChunking)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    constexpr int64_t kCheckEvery = 200003; // cycles asked between two comparisons
    constexpr int64_t kSample = 181;        // cycles between two sound samples compared
    // What is done to every machine at the first check after these counts.
    constexpr int64_t kTypeProgram = 3 * kSecond; // the prompt is up
    constexpr int64_t kLoadTape = 10 * kSecond;   // the program has printed, scrolled, beeped
    // The game starts itself once loaded and draws its title.
    constexpr int64_t kRun = 18 * kSecond;
    const std::string program = "10 FOR J=1 TO 30:PRINT J,J*J:NEXT J\r20 PRINT CHR$(7);\r"
                                "30 INIT 3:CURSORX 10:CURSORY 5:PRINT \"VG5000\"\rRUN\r";
    struct Runner {
        const char* how;
        std::unique_ptr<Vg5000> m;
        int32_t chunk;                // 0: a random mix of 1 to 4000
        std::vector<uint8_t> samples; // the sound level every kSample cycles asked
    };
    std::vector<Runner> runners;
    for (const auto& [how, chunk] : {std::pair{"181", 181}, std::pair{"1", 1}, std::pair{"7", 7},
                                     std::pair{"10000", 10000}, std::pair{"random", 0}})
        runners.push_back({how, booted_machine(), chunk, {}});
    std::mt19937 random(25);
    std::uniform_int_distribution<int32_t> mix(1, 4000);
    for (int64_t asked = 0; asked < kRun;) {
        const int64_t target = std::min(asked + kCheckEvery, kRun);
        for (Runner& r : runners) {
            Vg5000& m = *r.m;
            // The same inputs at the same place for every machine.
            if (asked >= kTypeProgram && asked - kCheckEvery < kTypeProgram)
                type_into(m, program);
            if (asked >= kLoadTape && asked - kCheckEvery < kLoadTape) {
                ASSERT_TRUE(tape_load_path(m, k7.c_str()));
                type_into(m, "CLOAD\r");
            }
            if (m.run_state.key_sim_state == KeySimState::window_open)
                key_sim_end(m);
            if (m.run_state.key_sim_state == KeySimState::text_left)
                key_sim_begin(m);
            // Chunks cut at every sound sample's place, where the level is noted.
            for (int64_t done = asked; done < target;) {
                const int64_t to_sample = kSample - done % kSample;
                const int32_t step = static_cast<int32_t>(std::min<int64_t>(
                    {r.chunk > 0 ? r.chunk : mix(random), target - done, to_sample}));
                run_cycles(m, step);
                done += step;
                if (done % kSample == 0)
                    r.samples.push_back(m.machine.sound_level ? 1 : 0);
            }
        }
        for (size_t i = 1; i < runners.size(); ++i) {
            expect_same_state(*runners[0].m, *runners[i].m, target, runners[i].how);
            EXPECT_EQ(runners[0].m->machine.overrun, runners[i].m->machine.overrun)
                << runners[i].how;
            EXPECT_TRUE(runners[0].samples == runners[i].samples)
                << runners[i].how << ": sound samples";
        }
        asked = target;
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    const Vg5000& seen = *runners[0].m;
    EXPECT_GT(seen.tape.position, 0) << "the game was read from the tape";
    EXPECT_EQ(key_sim_typed(seen.key_sim), key_sim_total(seen.key_sim)) << "all was typed";
    size_t ups = 0;
    for (uint8_t s : runners[0].samples)
        ups += s;
    EXPECT_GT(ups, 0u) << "the beep was heard";
}

// The debugger's step takes the 50 Hz interrupt after the same instruction as a free run: a
// machine stepped until the interrupt is accepted, and one run freely for the cycles the
// stepped one counted, stand in the same place.
TEST(ExactTime, SteppingMeetsTheInterruptWhereAFreeRunDoes)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const auto stepped = booted_machine();
    const auto free = booted_machine();
    for (int i = 0; i < 22050 * 3; ++i) { // to the prompt, where the interrupt routine runs
        run_sample(*stepped);
        run_sample(*free);
    }
    const int64_t start = stepped->machine.cycle_clock;
    for (int round = 0; round < 3; ++round) {
        const uint32_t irqs = stepped->machine.irq_count;
        while (stepped->machine.irq_count == irqs)
            run_instruction(*stepped);
        // The cycles that bring the free machine's total asked to the stepped one's clock.
        run_cycles(*free, static_cast<int32_t>(stepped->machine.cycle_clock -
                                               free->machine.cycle_clock + free->machine.overrun));
        EXPECT_EQ(free->machine.irq_count, stepped->machine.irq_count);
        expect_same_state(*stepped, *free, stepped->machine.cycle_clock - start, "stepped");
    }
}

// Twenty steps of the debugger's Exec in "Next step" in the middle of a program that counts
// and prints leave the machine on the free run's path: once both have run on and stand at the
// same cycle, the screen, RAM and registers are the same (steps that counted one cycle each
// once made the interrupt late and a number print twice).
TEST(ExactTime, DebuggerStepsLeaveTheScreenAsAFreeRunDoes)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const auto stepped = booted_machine();
    const auto free = booted_machine();
    for (Vg5000* m : {stepped.get(), free.get()}) {
        for (int i = 0; i < 22050 * 3; ++i)
            run_sample(*m);
        type_into(*m, "10 A=A+1:PRINT A:LPRINT A\r20 GOTO 10\rRUN\r");
        while (m->run_state.key_sim_state == KeySimState::text_left)
            key_sim_frame(*m);
        for (int i = 0; i < 22050; ++i)
            run_sample(*m);
    }
    for (int tries = 0; tries < 12; ++tries) {
        ASSERT_EQ(debugger_open(*stepped), 1);
        for (int click = 0; click < 20; ++click)
            debugger_exec(*stepped, DEBUGGER_NEXT_STEP, "0");
        debugger_close(*stepped, "0", "0", "0");
        for (int i = 0; i < 2205; ++i) { // 0.1 s more
            run_sample(*stepped);
            run_sample(*free);
        }
        ASSERT_TRUE(align_clocks(*stepped, *free)) << "try " << tries;
        expect_same_state(*stepped, *free, stepped->machine.cycle_clock, "after the steps");
        if (HasFailure())
            return;
    }
}
