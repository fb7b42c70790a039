// The scheduler of emulated time.
#include "system/scheduler.h"

#include "ef9345/ef9345.h"
#include "machine/front_end.h"
#include "machine/machine.h"

namespace {

void raise_requested_nmi(Vg5000& m)
{
    if (!m.run_state.nmi_requested)
        return;
    m.run_state.nmi_requested = false;
    z80_interrupt(m.cpu, Z80_NMI);
}

} // namespace

int32_t run_cycles(Vg5000& m, int32_t n)
{
    if (n <= 0)
        return 0;
    Machine& counters = m.machine; // the cycle clock and the periodic counters
    RunCall& position = m.run_state.call;
    // The part of a call cut short that ran before this one.
    const int32_t carried = position.carried;
    position = {true, carried + n, carried, n, position.carried_video, 0, 0};
    if (counters.instruction_steps || m.instruction_watch != nullptr) {
        // A device follows the time of each instruction (a sound tape: the ROM times its bits
        // by counting loops).
        for (int32_t left = n; left > 0;) {
            position.before = carried + n - left;
            position.budget = 1;
            const int32_t used = 1 - (m.run_state.execute != nullptr ? m.run_state.execute(m.cpu, 1)
                                                                     : z80_execute(m.cpu, 1));
            raise_requested_nmi(m);
            const int32_t step = used > 0 ? used : 1;
            counters.cycle_clock += step;
            left -= step;
            if (m.instruction_watch != nullptr && m.instruction_watch(m)) {
                if (left > 0 && m.run_state.finish_cut_calls) {
                    // The counters wait for the call's rest.
                    position.running = false;
                    position.carried = carried + n - left;
                    position.carried_video = position.video;
                    raise_requested_nmi(m);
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
        counters.cycle_clock += n - z80_execute(m.cpu, n);
    }
    position.running = false;
    raise_requested_nmi(m);
    n += carried; // the whole call's time, its cut part included
    if (m.run_state.key_sim_state == KeySimState::window_open &&
        m.run_state.typing_clock != nullptr)
        m.run_state.typing_clock(m, n);

    // The rest of the call's time (the chip's accesses during the call took off their part).
    if (m.ef9345.busy > 0)
        m.ef9345.busy -= n - position.video;

    counters.irq_cycles += n;
    if (counters.irq_cycles > counters.irq_period) {
        counters.irq_cycles -= counters.irq_period;
        z80_interrupt(m.cpu, kIrqVector);
        ++counters.irq_count;
    }

    counters.line_cycles += n;
    if (counters.line_cycles > counters.line_period) {
        counters.line_cycles -= counters.line_period;
        const int32_t row = counters.line_number;
        counters.line_number = row + 1;
        ef9345_render_row(m.ef9345, m.charsets, m.row_reads, m.render_tracking, m.screen, row,
                          counters.blink_phase);
        if (counters.line_number >= kRowSteps) {
            counters.line_number = 0;
            // screen_present may ask ef9345_frame_changes()
            ef9345_frame_done(m.render_tracking);
            front_end_screen_present(*m.front_end);
        }
    }

    counters.blink_cycles += n;
    if (counters.blink_cycles > counters.blink_period) {
        counters.blink_cycles -= counters.blink_period;
        counters.blink_phase = !counters.blink_phase;
    }
    return n - carried;
}
