// The machine's path does not depend on how its time is cut into run_cycles calls: machines
// booted alike and run in chunks of 1, 7, 181 and 10000 cycles, and in a random mix, are in the
// same state whenever the cycles asked of each add up to the same count; and the debugger's step
// meets the 50 Hz interrupt where a free run does.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "support/machine_fixture.h"
#include "support/shared_data.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

// A fresh machine on BASIC 1.1, hard-reset.
std::unique_ptr<Vg5000> booted_machine()
{
    auto m = std::make_unique<Vg5000>();
    rom_load_images(*m, shared_path("roms").c_str());
    m->config.rom_version = 1;
    hard_reset(*m);
    return m;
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
    EXPECT_EQ(std::memcmp(a.machine.ram, b.machine.ram, kRamSize), 0) << "RAM";
    EXPECT_EQ(std::memcmp(a.ef9345.vram, b.ef9345.vram, sizeof a.ef9345.vram), 0) << "video RAM";
    EXPECT_EQ(std::memcmp(a.ef9345.reg, b.ef9345.reg, sizeof a.ef9345.reg), 0) << "registers";
    EXPECT_EQ(std::memcmp(a.screen.pixels, b.screen.pixels, sizeof a.screen.pixels), 0)
        << "picture";
}

} // namespace

TEST(ExactTime, ThePathDoesNotDependOnTheChunking)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    constexpr int64_t kCheckEvery = 200003;    // cycles asked between two comparisons
    constexpr int64_t kRun = 3 * 4000000 + 17; // three seconds at 4000 kHz: the boot to Ok
    const auto reference = booted_machine();
    struct Runner {
        const char* how;
        std::unique_ptr<Vg5000> m;
        int32_t chunk; // 0: a random mix of 1 to 4000
    };
    std::vector<Runner> runners;
    for (const auto& [how, chunk] :
         {std::pair{"1", 1}, std::pair{"7", 7}, std::pair{"10000", 10000}, std::pair{"random", 0}})
        runners.push_back({how, booted_machine(), chunk});
    std::mt19937 random(25);
    std::uniform_int_distribution<int32_t> mix(1, 4000);
    for (int64_t asked = 0; asked < kRun;) {
        const int64_t target = std::min(asked + kCheckEvery, kRun);
        for (int64_t done = asked; done < target; done += 181)
            run_cycles(*reference, static_cast<int32_t>(std::min<int64_t>(181, target - done)));
        for (Runner& r : runners) {
            for (int64_t done = asked; done < target;) {
                const int32_t step = static_cast<int32_t>(
                    std::min<int64_t>(r.chunk > 0 ? r.chunk : mix(random), target - done));
                run_cycles(*r.m, step);
                done += step;
            }
            expect_same_state(*reference, *r.m, target, r.how);
            EXPECT_EQ(reference->machine.overrun, r.m->machine.overrun) << r.how;
        }
        asked = target;
        if (HasFatalFailure())
            return;
    }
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
