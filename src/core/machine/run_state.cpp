// The run state and the clock: what changes them from outside a run_cycles call.
#include "machine/run_state.h"

#include <algorithm>

#include "ef9345/ef9345.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"

void scheduler_video_catch_up(RunState& run_state, const Vg5000Cpu& cpu, Ef9345& ef9345)
{
    RunCall& position = run_state.call;
    if (!position.running)
        return;
    // The cycles of the stretch so far, the accessing instruction's whole cost included.
    const int32_t elapsed = position.before + position.budget - z80_budget_left(cpu);
    if (elapsed <= position.video)
        return;
    if (ef9345.busy > 0) // down to 0 at most, as the scheduler's own count goes
        ef9345.busy = std::max(0, ef9345.busy - (elapsed - position.video));
    position.video = elapsed;
}

int64_t run_clock_now(const RunState& run_state, const Vg5000Cpu& cpu, const Machine& machine)
{
    const RunCall& position = run_state.call;
    if (!position.running)
        return machine.cycle_clock;
    return machine.cycle_clock + position.before + position.budget - z80_budget_left(cpu);
}

void set_pause(RunState& run_state, const FrontEnd& front_end, bool on)
{
    if (run_state.debugger_open)
        return;
    run_state.paused = on;
    front_end_refresh(front_end, FrontEndView::pause_mark);
}

int32_t scheduler_line_period(int32_t khz)
{
    if (khz < kCpuKhzMin)
        khz = kCpuKhzMin;
    if (khz > kCpuKhzMax)
        khz = kCpuKhzMax;
    return khz * 20 / kRowSteps;
}

void scheduler_apply_frequency(Machine& machine, const MachineConfig& config)
{
    machine.line_period = scheduler_line_period(config.cpu_khz);
}
