// The rewind ring during a running BASIC program: going back 5 s gives the very state the ring
// took then, and the machine runs on from it as it ran the first time; stepping back walks
// every state kept, within the ring's length, with the newest ones gone after it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devices/key_sim.h"
#include "support/basic_boot.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/machine_state.h"
#include "system/rewind_ring.h"
#include "system/scheduler.h"

namespace {

constexpr int32_t kSampleCycles = 181; // one audio sample at 4000 kHz
constexpr int32_t kFrameCycles = 80000;

// One frame of emulated time in audio samples, as the desktop's tick runs it.
void run_frame()
{
    for (int32_t done = 0; done < kFrameCycles; done += kSampleCycles)
        run_cycles(vg5000, kSampleCycles);
}

// Boots BASIC and starts a program that prints a counter without end.
void start_counting_program()
{
    const std::string text = "10 A=A+1:PRINT A;:GOTO 10\rRUN\r";
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      int32_t(text.size()));
    while (run_state.key_sim_state == KeySimState::text_left)
        key_sim_frame(vg5000);
    for (int i = 0; i < 25; i++)
        run_frame();
}

// Runs `frames` frames, offering the ring a state after each; the states it took, by frame.
std::map<uint32_t, std::vector<uint8_t>> run_with_ring(RewindRing& ring, int frames)
{
    std::map<uint32_t, std::vector<uint8_t>> taken;
    for (int i = 0; i < frames; i++) {
        run_frame();
        if (rewind_ring_poll(ring, vg5000))
            taken[machine.irq_count] = rewind_ring_newest(ring);
    }
    return taken;
}

TEST(RewindRing, GoesBackFiveSecondsToTheStateItTookAndRunsOnAsBefore)
{
    TARVIK_BOOT_BASIC();
    start_counting_program();
    RewindRing ring;
    const auto taken = run_with_ring(ring, 10 * 50);
    ASSERT_GE(taken.size(), 45u);
    EXPECT_EQ(ring.entries.size(), taken.size());
    EXPECT_LE(rewind_ring_bytes(ring), ring.memory_limit);

    const uint32_t now = machine.irq_count;
    ASSERT_TRUE(rewind_ring_back_frames(ring, vg5000, 5 * 50));
    auto at = taken.upper_bound(now - 5 * 50);
    ASSERT_NE(at, taken.begin());
    --at;
    EXPECT_EQ(machine.irq_count, at->first);
    EXPECT_TRUE(machine_state_bytes(vg5000) == at->second) << "the state taken at that frame";
    EXPECT_EQ(ring.entries.back().frame, at->first) << "the newer states are gone";

    // Running on meets every later state the first run took, frame for frame.
    const auto first = at->first;
    int met = 0;
    for (auto later = std::next(at); later != taken.end(); ++later) {
        while (machine.irq_count < later->first)
            run_frame();
        ASSERT_TRUE(machine_state_bytes(vg5000) == later->second)
            << "frame " << later->first << " after going back to " << first;
        met++;
    }
    EXPECT_GE(met, 20);
}

TEST(RewindRing, StepsBackThroughEveryStateItKeeps)
{
    TARVIK_BOOT_BASIC();
    start_counting_program();
    RewindRing ring;
    rewind_ring_configure(ring, 5, 2, 32); // a state every 5 frames, 2 s kept
    const auto taken = run_with_ring(ring, 6 * 50);
    EXPECT_LE(ring.entries.back().frame - ring.entries.front().frame, 2u * 50);
    EXPECT_LT(ring.entries.size(), taken.size()) << "the oldest states went";

    const uint32_t oldest = ring.entries.front().frame;
    run_frame(); // the machine has left the newest state: the first step goes back to it
    int steps = 0;
    while (rewind_ring_step_back(ring, vg5000)) {
        ASSERT_EQ(ring.entries.back().frame, machine.irq_count);
        ASSERT_TRUE(machine_state_bytes(vg5000) == taken.at(machine.irq_count)) << "step " << steps;
        steps++;
    }
    EXPECT_EQ(machine.irq_count, oldest);
    EXPECT_EQ(ring.entries.size(), 1u);
    EXPECT_GE(steps, 20);
}

} // namespace
