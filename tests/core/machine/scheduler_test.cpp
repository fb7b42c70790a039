// run_cycles: the counters advance by the cycles run, interrupt acceptance included, periods
// last their length, an overrun is carried into the next call, on the machine it is given;
// the cycles per audio sample and the samples of a buffer each read at its own cycle;
// set_pause.
#include <memory>

#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/test_machine.h"
#include "system/scheduler.h"
#include "system/sound_tick.h"
#include "z80/z80.h"

namespace {

// Z80 opcode for HALT: the processor stays on it until an interrupt request releases it, so PC
// stands still between requests.
constexpr uint8_t kHalt = 0x76;

// RAM from 0x5000 full of HALT with interrupts disabled: every interrupt request, accepted or
// not, moves PC one HALT further, so PC - 0x5000 counts the requests.
class Scheduler : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        for (uint16_t a = 0x5000; a < 0x5100; ++a)
            mem_write(cpu, a, kHalt);
        cpu.PC = 0x5000;
        cpu.iff = 0;
    }
    int requests() const { return cpu.PC - 0x5000; }
};

struct IrqCase {
    int32_t before;  // irq_cycles before the call
    int32_t n;       // cycles asked
    int32_t after;   // irq_cycles after
    int requests;    // interrupts requested
    int32_t overrun; // cycles run past n, carried to the next call
};

class SchedulerIrq : public Scheduler, public ::testing::WithParamInterface<IrqCase> {};

// The halted processor runs 4-cycle NOPs: the counters advance by what it ran, the period
// lasts its length, and the request comes after the NOP that reaches it.
TEST_P(SchedulerIrq, FiresWhenThePeriodIsReachedAndCountsWhatRan)
{
    const IrqCase c = GetParam();
    machine.irq_cycles = c.before;
    const int64_t start = machine.cycle_clock;
    run_cycles(vg5000, c.n);
    EXPECT_EQ(machine.irq_cycles, c.after);
    EXPECT_EQ(requests(), c.requests);
    EXPECT_EQ(machine.overrun, c.overrun);
    EXPECT_EQ(machine.cycle_clock - start, c.n + c.overrun);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerIrq,
                         ::testing::Values(IrqCase{79900, 100, 0, 1, 0}, // exactly the period
                                           IrqCase{79896, 100, 79996, 0, 0},
                                           IrqCase{79990, 100, 90, 1, 0},
                                           IrqCase{79999, 1, 3, 1, 3}, IrqCase{0, 1, 4, 0, 3}));

// One cycle asked runs a whole instruction, counted in full; its overrun is taken off the
// calls that follow, which run nothing until it is used up.
TEST_F(Scheduler, AnOverrunIsCarriedIntoTheNextCalls)
{
    poke(0x6000, {0x3E, 0x42, 0x3E, 0x43}); // LD A,0x42 ; LD A,0x43 (7 cycles each)
    cpu.PC = 0x6000;
    machine.line_cycles = 10;
    machine.blink_cycles = 20;
    const int64_t start = machine.cycle_clock;
    run_cycles(vg5000, 1);
    EXPECT_EQ(cpu.PC, 0x6002);
    EXPECT_EQ(cpu.A, 0x42);
    EXPECT_EQ(machine.irq_cycles, 7);
    EXPECT_EQ(machine.line_cycles, 17);
    EXPECT_EQ(machine.blink_cycles, 27);
    EXPECT_EQ(machine.overrun, 6);
    run_cycles(vg5000, 2);
    run_cycles(vg5000, 4);
    EXPECT_EQ(cpu.PC, 0x6002) << "the first instruction covered these calls";
    EXPECT_EQ(machine.overrun, 0);
    run_cycles(vg5000, 1);
    EXPECT_EQ(cpu.A, 0x43);
    EXPECT_EQ(machine.cycle_clock - start, 14);
}

// Over any sequence of calls the processor runs the cycles asked, give or take the
// instruction in progress.
TEST_F(Scheduler, ManyCallsRunTheCyclesAskedInAll)
{
    poke(0x6000, {0x00, 0x3E, 0x01, 0xDD, 0x21, 0x34, 0x12, 0xE3, 0x18, 0xF6}); // 4, 7, 14, 19, 12
    cpu.PC = 0x6000;
    cpu.SP = 0x7000;
    int64_t asked = machine.cycle_clock;
    for (int32_t n : {1, 3, 7, 181, 2, 5000, 1, 1, 1, 23, 182, 4}) {
        for (int i = 0; i < 50; ++i) {
            run_cycles(vg5000, n);
            asked += n;
            ASSERT_EQ(machine.cycle_clock, asked + machine.overrun);
            ASSERT_LT(machine.overrun, 19);
        }
    }
}

TEST_F(Scheduler, NonPositiveStepsDoNothing)
{
    for (int32_t n : {0, -5}) {
        run_cycles(vg5000, n);
        EXPECT_EQ(cpu.PC, 0x5000);
        EXPECT_EQ(machine.irq_cycles, 0);
        EXPECT_EQ(machine.line_cycles, 0);
    }
}

TEST_F(Scheduler, RowStepsRunZeroToThirtyAndPresentAfterThirty)
{
    const int32_t step = machine.line_period; // one row step per call
    ASSERT_EQ(machine.line_period, 2580);
    for (int frame = 0; frame < 2; ++frame) {
        for (int r = 0; r < 31; ++r) {
            EXPECT_EQ(machine.line_number, r);
            EXPECT_EQ(front_end_calls.present, frame);
            run_cycles(vg5000, step);
        }
        EXPECT_EQ(machine.line_number, 0);
        EXPECT_EQ(front_end_calls.present, frame + 1);
    }
    EXPECT_EQ(machine.line_cycles, 0);
}

// Each period lasts its length, events fire where it ends within a call, and the busy
// countdown stops at 0.
TEST_F(Scheduler, PeriodsLastTheirLength)
{
    machine.line_cycles = 2580 - 184;
    machine.blink_cycles = 2000000 - 184;
    machine.blink_phase = false;
    ef9345.busy = 100;
    run_cycles(vg5000, 180);
    EXPECT_EQ(machine.line_number, 0);
    EXPECT_EQ(machine.line_cycles, 2576);
    EXPECT_FALSE(machine.blink_phase);
    EXPECT_EQ(ef9345.busy, 0);
    run_cycles(vg5000, 4);
    EXPECT_EQ(machine.line_number, 1);
    EXPECT_EQ(machine.line_cycles, 0);
    EXPECT_TRUE(machine.blink_phase);
    EXPECT_EQ(machine.blink_cycles, 0);
}

// An accepted interrupt costs the processor its cycles, which every counter counts.
TEST_F(Scheduler, InterruptAcceptanceIsCounted)
{
    cpu.iff = IFF1 | IFF2 | IM1;
    machine.irq_cycles = kIrqPeriod - 4;
    const int64_t start = machine.cycle_clock;
    run_cycles(vg5000, 4);
    EXPECT_EQ(cpu.PC, 0x0038);
    EXPECT_EQ(machine.irq_cycles, kZ80Im1Cycles);
    EXPECT_EQ(machine.cycle_clock - start, 4 + kZ80Im1Cycles);
    EXPECT_EQ(machine.overrun, kZ80Im1Cycles);
}

TEST(SchedulerSample, CyclesPerSampleCarryTheirFraction)
{
    for (int32_t khz : {4000, 3579, 8000, 400}) {
        const auto clock = std::make_unique<Machine>();
        int64_t total = 0;
        for (int i = 0; i < kSoundRate; ++i)
            total += next_sample_cycles(*clock, khz);
        EXPECT_EQ(total, int64_t(khz) * 1000) << khz;
        EXPECT_EQ(clock->sample_remainder, 0) << khz;
    }
}

// A second machine run a frame: its processor, counters, picture and front end move, and the
// process's machine stays as it was.
TEST_F(Scheduler, RunsOnlyTheMachineItIsGiven)
{
    auto other = std::make_unique<Vg5000>();
    other->machine.irq_period = kIrqPeriod;
    other->machine.blink_period = kBlinkPeriod;
    scheduler_apply_frequency(other->machine, other->config);
    ef9345_init(other->ef9345, other->charsets, other->render_tracking);
    palette_build(other->screen, other->render_tracking);
    for (uint32_t& p : other->screen.pixels)
        p = 0x12345678;
    for (uint16_t a = 0x5000; a < 0x5100; ++a)
        mem_write(other->cpu, a, kHalt);
    other->cpu.PC = 0x5000;
    other->cpu.iff = 0;
    int presents = 0;
    FrontEnd counting = kSilentFrontEnd;
    counting.user = &presents;
    counting.screen_present = [](void* user) { ++*static_cast<int*>(user); };
    other->front_end = &counting;
    screen.pixels[0] = 0x12345678;
    const int64_t clock = machine.cycle_clock;
    const uint32_t irqs = machine.irq_count;

    for (int row = 0; row < kRowSteps; ++row)
        run_cycles(*other, other->machine.line_period + 1);
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(other->machine.line_number, 0);
    EXPECT_EQ(other->machine.irq_count, 1u); // 31 row steps pass one interrupt period
    EXPECT_EQ(other->cpu.PC, 0x5001);
    EXPECT_GE(other->machine.cycle_clock, kRowSteps * (other->machine.line_period + 1));
    EXPECT_EQ(other->screen.pixels[0], other->screen.palette[0]); // the top margin, drawn

    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(machine.cycle_clock, clock);
    EXPECT_EQ(machine.irq_count, irqs);
    EXPECT_EQ(front_end_calls.present, 0);
    EXPECT_EQ(screen.pixels[0], 0x12345678u);
}

// The argument is in kHz, and the result is the cycles of one of 31 rows at 50 frames a second,
// rounded down: 4,000,000 / 50 / 31 = 2,580.6 gives 2,580.
TEST(SchedulerFrequency, LinePeriodKeepsFiftyFrames)
{
    EXPECT_EQ(scheduler_line_period(4000), 2580);
    EXPECT_EQ(scheduler_line_period(8000), 5161);
    EXPECT_EQ(scheduler_line_period(400), 258);
    EXPECT_EQ(scheduler_line_period(40000), 25806);
    // Out of range: taken into 400-40000 first, so the period is never 0 or overflowed.
    EXPECT_EQ(scheduler_line_period(0), 258);
    EXPECT_EQ(scheduler_line_period(2000000000), 25806);
}

// A program toggles the beeper every 28 cycles (OUT, XOR, JP), interrupts off: the buffers the
// sound output fills in one stretch each hold, for every sample, the level at the cycle the
// sample ends on (1/22050 s of 4000 kHz, the fraction carried), the change made by an OUT
// counting from the end of that instruction.
TEST_F(MachineTest, SoundBuffersHoldTheLevelAtEachSamplesCycle)
{
    poke(0x5000, {0x3E, 0x00, 0xD3, 0xAF, 0xEE, 0x08, 0xC3, 0x02, 0x50}); // LD A,0; loop
    cpu.PC = 0x5000;
    cpu.iff = 0;
    sound_init(sound_out, true);
    const int64_t start = machine.cycle_clock;
    // The k-th OUT (k >= 1 changes the level, first to high) ends 18 + 28k cycles in.
    auto level_at = [&](int64_t cycle) {
        const int64_t in = cycle - start;
        const int64_t changes = in < 46 ? 0 : (in - 18) / 28;
        return (changes & 1) != 0;
    };
    for (int b = 0; b < 2; ++b) {
        sound_tick(vg5000);
        for (int i = 0; i < kSoundBufferSize; ++i) {
            const int64_t sample = int64_t(b) * kSoundBufferSize + i + 1;
            const int64_t end = start + sample * 4000000 / kSoundRate;
            ASSERT_EQ(sound_out.buffers[b][i], sound_sample_value(sound_out.volume, level_at(end)))
                << "buffer " << b << ", sample " << i;
        }
    }
}

struct PauseCase {
    bool on;
    bool paused;
};

class SetPause : public MachineTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(SetPause, SetsTheStateAndTheMark)
{
    run_state.paused = !GetParam().paused;
    set_pause(run_state, *front_end, GetParam().on);
    EXPECT_EQ(run_state.paused, GetParam().paused);
    EXPECT_EQ(front_end_calls.pause_mark, 1);
}

TEST_P(SetPause, ChangesNothingWhileTheDebuggerIsOpen)
{
    run_state.debugger_open = true;
    run_state.paused = !GetParam().paused;
    set_pause(run_state, *front_end, GetParam().on);
    EXPECT_EQ(run_state.paused, !GetParam().paused);
    EXPECT_EQ(front_end_calls.pause_mark, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, SetPause,
                         ::testing::Values(PauseCase{true, true}, PauseCase{false, false}));

} // namespace
