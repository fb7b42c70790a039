// The scheduler of emulated time and the run state.
#include "machine/scheduler.h"

#include <algorithm>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"

namespace {
void raise_requested_nmi()
{
    if (!run_state.nmi_requested)
        return;
    run_state.nmi_requested = false;
    z80_interrupt(cpu, Z80_NMI);
}

} // namespace

void scheduler_video_catch_up()
{
    RunCall& position = run_state.call;
    if (!position.running)
        return;
    // The last instruction of a call can end past its length; the countdown stops there.
    const int32_t elapsed =
        std::min(position.before + position.budget - z80_budget_left(cpu), position.length);
    if (elapsed <= position.video)
        return;
    if (ef9345.busy > 0)
        ef9345.busy -= elapsed - position.video;
    position.video = elapsed;
}

int32_t run_cycles(int32_t n)
{
    if (n <= 0)
        return 0;
    RunCall& position = run_state.call;
    // The part of a call cut short that ran before this one.
    const int32_t carried = position.carried;
    position = {true, carried + n, carried, n, position.carried_video, 0, 0};
    if (machine.instruction_steps || instruction_watch != nullptr) {
        // A device follows the time of each instruction (a sound tape: the ROM times its bits
        // by counting loops).
        for (int32_t left = n; left > 0;) {
            position.before = carried + n - left;
            position.budget = 1;
            const int32_t used = 1 - (run_state.execute != nullptr ? run_state.execute(cpu, 1)
                                                                   : z80_execute(cpu, 1));
            raise_requested_nmi();
            const int32_t step = used > 0 ? used : 1;
            machine.cycle_clock += step;
            left -= step;
            if (instruction_watch != nullptr && instruction_watch()) {
                if (left > 0 && run_state.finish_cut_calls) {
                    // The counters wait for the call's rest.
                    position.running = false;
                    position.carried = carried + n - left;
                    position.carried_video = position.video;
                    raise_requested_nmi();
                    return n - left;
                }
                if (left > 0) {
                    n -= left; // the time run so far, the last instruction whole
                    position.length = carried + n;
                }
                break;
            }
        }
    } else {
        machine.cycle_clock += n - z80_execute(cpu, n);
    }
    position.running = false;
    raise_requested_nmi();
    n += carried; // the whole call's time, its cut part included
    if (run_state.key_sim_state == KeySimState::window_open && run_state.typing_clock != nullptr)
        run_state.typing_clock(n);

    // The rest of the call's time (the chip's accesses during the call took off their part).
    if (ef9345.busy > 0)
        ef9345.busy -= n - position.video;

    machine.irq_cycles += n;
    if (machine.irq_cycles > machine.irq_period) {
        machine.irq_cycles -= machine.irq_period;
        z80_interrupt(cpu, kIrqVector);
        ++machine.irq_count;
    }

    machine.line_cycles += n;
    if (machine.line_cycles > machine.line_period) {
        machine.line_cycles -= machine.line_period;
        const int32_t row = machine.line_number;
        machine.line_number = row + 1;
        ef9345_render_row(ef9345, ef9345_charsets, ef9345_row_reads, render_tracking, screen, row,
                          machine.blink_phase);
        if (machine.line_number >= kRowSteps) {
            machine.line_number = 0;
            ef9345_frame_done(
                render_tracking); // screen_present may ask ef9345_frame_changes(render_tracking)
            front_end_screen_present(*front_end);
        }
    }

    machine.blink_cycles += n;
    if (machine.blink_cycles > machine.blink_period) {
        machine.blink_cycles -= machine.blink_period;
        machine.blink_phase = !machine.blink_phase;
    }
    return n - carried;
}

void scheduler_request_nmi()
{
    if (run_state.call.running)
        run_state.nmi_requested = true;
    else
        z80_interrupt(cpu, Z80_NMI);
}

void set_pause(bool on)
{
    if (run_state.debugger_open)
        return;
    run_state.paused = on;
    front_end_refresh(*front_end, FrontEndView::pause_mark);
}

int32_t scheduler_line_period(int32_t khz)
{
    if (khz < kCpuKhzMin)
        khz = kCpuKhzMin;
    if (khz > kCpuKhzMax)
        khz = kCpuKhzMax;
    return khz * 20 / kRowSteps;
}

void scheduler_apply_frequency()
{
    machine.line_period = scheduler_line_period(config.cpu_khz);
}
