// run_cycles: exact counter advance, strict comparisons, one event of each kind per call;
// set_pause.
#include "ef9345/ef9345.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "support/machine_fixture.h"
#include "z80/z80.h"

namespace {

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
    int32_t before; // irq_cycles before the call
    int32_t n;      // cycles run
    int32_t after;  // irq_cycles after
    int requests;   // interrupts requested
};

class SchedulerIrq : public Scheduler, public ::testing::WithParamInterface<IrqCase> {};

TEST_P(SchedulerIrq, FiresOnlyPastThePeriodAndCarriesTheRemainder)
{
    const IrqCase c = GetParam();
    machine.irq_cycles = c.before;
    run_cycles(c.n);
    EXPECT_EQ(machine.irq_cycles, c.after);
    EXPECT_EQ(requests(), c.requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerIrq,
                         ::testing::Values(IrqCase{79900, 181, 81, 1},
                                           IrqCase{79819, 181, 80000, 0}, // exactly the period
                                           IrqCase{79820, 181, 1, 1}, IrqCase{0, 1, 1, 0}));

TEST_F(Scheduler, OneCycleRunsAWholeInstructionButCountsOne)
{
    poke(0x6000, {0x3E, 0x42, 0x3E, 0x43}); // LD A,0x42 ; LD A,0x43
    cpu.PC = 0x6000;
    machine.line_cycles = 10;
    machine.blink_cycles = 20;
    run_cycles(1);
    EXPECT_EQ(cpu.PC, 0x6002);
    EXPECT_EQ(cpu.A, 0x42);
    EXPECT_EQ(machine.irq_cycles, 1);
    EXPECT_EQ(machine.line_cycles, 11);
    EXPECT_EQ(machine.blink_cycles, 21);
}

TEST_F(Scheduler, NonPositiveStepsDoNothing)
{
    for (int32_t n : {0, -5}) {
        run_cycles(n);
        EXPECT_EQ(cpu.PC, 0x5000);
        EXPECT_EQ(machine.irq_cycles, 0);
        EXPECT_EQ(machine.line_cycles, 0);
    }
}

TEST_F(Scheduler, RowStepsRunZeroToThirtyAndPresentAfterThirty)
{
    const int32_t step = machine.line_period + 1; // one row step per call
    ASSERT_EQ(machine.line_period, 2580);
    for (int frame = 0; frame < 2; ++frame) {
        for (int r = 0; r < 31; ++r) {
            EXPECT_EQ(machine.line_number, r);
            EXPECT_EQ(front_end_calls.present, frame);
            run_cycles(step);
        }
        EXPECT_EQ(machine.line_number, 0);
        EXPECT_EQ(front_end_calls.present, frame + 1);
    }
    EXPECT_EQ(machine.line_cycles, 62); // one cycle carried per step
}

TEST_F(Scheduler, RowStepIsStrict)
{
    machine.line_cycles = 2580 - 181;
    run_cycles(181);
    EXPECT_EQ(machine.line_number, 0);
    EXPECT_EQ(machine.line_cycles, 2580);
    run_cycles(181);
    EXPECT_EQ(machine.line_number, 1);
    EXPECT_EQ(machine.line_cycles, 181);
}

TEST_F(Scheduler, BusyCountsDownOnlyWhilePositive)
{
    ef9345.busy = 100;
    run_cycles(181);
    EXPECT_EQ(ef9345.busy, -81);
    run_cycles(181);
    EXPECT_EQ(ef9345.busy, -81);
}

TEST_F(Scheduler, BlinkTogglesPastItsPeriod)
{
    machine.blink_phase = false;
    machine.blink_cycles = 2000000 - 181;
    run_cycles(181);
    EXPECT_FALSE(machine.blink_phase);
    run_cycles(181);
    EXPECT_TRUE(machine.blink_phase);
    EXPECT_EQ(machine.blink_cycles, 181);
}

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

struct PauseCase {
    bool on;
    bool paused;
};

class SetPause : public MachineTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(SetPause, SetsTheStateAndTheMark)
{
    run_state.paused = !GetParam().paused;
    set_pause(GetParam().on);
    EXPECT_EQ(run_state.paused, GetParam().paused);
    EXPECT_EQ(front_end_calls.pause_mark, 1);
}

TEST_P(SetPause, ChangesNothingWhileTheDebuggerIsOpen)
{
    run_state.debugger_open = true;
    run_state.paused = !GetParam().paused;
    set_pause(GetParam().on);
    EXPECT_EQ(run_state.paused, !GetParam().paused);
    EXPECT_EQ(front_end_calls.pause_mark, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, SetPause,
                         ::testing::Values(PauseCase{true, true}, PauseCase{false, false}));

} // namespace
