// The scheduler of emulated time.
#include "system/scheduler.h"

#include <algorithm>

#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"

namespace {

// Cycles until the first periodic event of `c` is due (> 0 while none is).
inline int32_t cycles_to_next_event(const Machine& c)
{
    return std::min(std::min(c.irq_period - c.irq_cycles, c.line_period - c.line_cycles),
                    c.blink_period - c.blink_cycles);
}

// Fires every periodic event whose period has run out; returns the cycles the processor took
// to accept the interrupt raised, if any.
int32_t fire_due_events(Vg5000& m)
{
    Machine& c = m.machine;
    int32_t accepted = 0;
    if (c.irq_cycles >= c.irq_period) {
        c.irq_cycles -= c.irq_period;
        ++c.irq_count;
        accepted = z80_interrupt(m.cpu, kIrqVector);
    }
    if (c.line_cycles >= c.line_period) {
        c.line_cycles -= c.line_period;
        const int32_t row = c.line_number;
        c.line_number = row + 1;
        ef9345_render_row(m.ef9345, m.charsets, m.row_reads, m.render_tracking, m.screen, row,
                          c.blink_phase);
        if (c.line_number >= kRowSteps) {
            c.line_number = 0;
            // screen_present may ask ef9345_frame_changes()
            ef9345_frame_done(m.render_tracking);
            front_end_screen_present(*m.front_end);
        }
    }
    if (c.blink_cycles >= c.blink_period) {
        c.blink_cycles -= c.blink_period;
        c.blink_phase = !c.blink_phase;
    }
    return accepted;
}

// Adds `ran` cycles to every counter, `video` of them already taken off the EF9345's busy
// countdown by its accesses; true when an event fell due.
inline bool count(Vg5000& m, int32_t ran, int32_t video)
{
    Machine& c = m.machine;
    c.cycle_clock += ran;
    if (m.ef9345.busy > 0)
        m.ef9345.busy = std::max(0, m.ef9345.busy - (ran - video));
    c.irq_cycles += ran;
    c.line_cycles += ran;
    c.blink_cycles += ran;
    return c.irq_cycles >= c.irq_period || c.line_cycles >= c.line_period ||
           c.blink_cycles >= c.blink_period;
}

// Fires what fell due, the cycles of an interrupt's acceptance counted in turn (and what they
// bring due). Returns the acceptance cycles counted.
[[gnu::noinline]] int32_t fire_and_count(Vg5000& m)
{
    int32_t total = 0;
    for (;;) {
        const int32_t accepted = fire_due_events(m);
        if (accepted <= 0)
            return total;
        total += accepted;
        if (!count(m, accepted, 0))
            return total;
    }
}

// Advances every counter by `ran` cycles the processor ran (`video` of them already taken off
// the busy countdown), then fires what fell due. Returns all the cycles counted.
inline int32_t advance(Vg5000& m, int32_t ran, int32_t video)
{
    if (ran <= 0 || !count(m, ran, video))
        return ran > 0 ? ran : 0;
    return ran + fire_and_count(m);
}

// The cycles of a DELTA pressed while the processor ran, accepted now.
int32_t raise_requested_nmi(Vg5000& m)
{
    if (!m.run_state.nmi_requested)
        return 0;
    m.run_state.nmi_requested = false;
    return z80_interrupt(m.cpu, Z80_NMI);
}

// The typing engine, while a window is open, is told the cycles run.
inline void tell_typing(Vg5000& m, int32_t run)
{
    if (m.run_state.key_sim_state == KeySimState::window_open &&
        m.run_state.typing_clock != nullptr)
        m.run_state.typing_clock(m, run);
}

// The end of a call: its overrun kept (left < 0) and the typing engine told the cycles run.
inline void end_call(Vg5000& m, int32_t left, int32_t run)
{
    m.machine.overrun = left < 0 ? -left : 0;
    tell_typing(m, run);
}

// Runs one stretch of at most `budget` cycles (whole instructions; exactly one while
// `single`, a halted processor's NOP) with the call's position known to the port map,
// `to_event` being the cycles to the next event. Returns the cycles counted, with an
// interrupt's acceptance that fell due: at least `to_event` when an event fired.
inline int32_t run_to(Vg5000& m, int32_t budget, int32_t to_event, bool single = false)
{
    RunCall& position = m.run_state.call;
    position = {true, budget, 0, budget, 0};
    int32_t ran;
    if (m.run_state.execute != nullptr)
        ran = budget - m.run_state.execute(m.cpu, budget);
    else
        ran = single ? z80_step(m.cpu) : budget - z80_execute(m.cpu, budget);
    position.running = false;
    if (m.run_state.nmi_requested) {
        // DELTA, pressed from a port read: accepted before the stretch is counted.
        const int32_t nmi = raise_requested_nmi(m);
        return advance(m, ran, position.video) + advance(m, nmi, 0);
    }
    count(m, ran, position.video);
    return ran >= to_event ? ran + fire_and_count(m) : ran;
}

// run_cycles while the instruction watch is set: one instruction at a time, the watch asked
// after each; a hit ends the call there, carrying nothing. The cycles to the next event are
// counted down here and found again after each firing: a watch that moved the counters (a
// reset) only makes the next check come early, where nothing due is fired.
[[gnu::noinline]] int32_t run_watched(Vg5000& m, int32_t n)
{
    const Machine& c = m.machine;
    int32_t left = n - c.overrun;
    int32_t run = 0;
    int32_t to_event = cycles_to_next_event(c);
    bool stopped = false;
    while (left > 0 && !stopped) {
        const int32_t ran = run_to(m, 1, to_event);
        to_event = ran >= to_event ? cycles_to_next_event(c) : to_event - ran;
        run += ran;
        left -= ran;
        stopped = m.instruction_watch != nullptr && m.instruction_watch(m); // it may go
    }
    end_call(m, left, run);
    return stopped && left > 0 ? n - left : n;
}

} // namespace

int32_t run_cycles(Vg5000& m, int32_t n)
{
    if (n <= 0)
        return 0;
    if (m.instruction_watch != nullptr)
        return run_watched(m, n);
    // The processor runs up to the next event, or to the call's end; the event is due when the
    // stretch reached it. The path of every audio sample: kept lean.
    const Machine& counters = m.machine;
    int32_t left = n - counters.overrun;
    int32_t run = 0;
    while (left > 0) {
        const int32_t to_event = cycles_to_next_event(counters);
        const int32_t counted = run_to(m, std::max(1, std::min(left, to_event)), to_event);
        run += counted;
        left -= counted;
    }
    end_call(m, left, run);
    return n;
}

int32_t run_instruction(Vg5000& m)
{
    const int32_t ran = run_to(m, 1, cycles_to_next_event(m.machine), true);
    tell_typing(m, ran);
    return ran;
}

int32_t next_sample_cycles(Machine& clock, int32_t cpu_khz)
{
    const int64_t whole = int64_t(cpu_khz) * 1000 + clock.sample_remainder;
    clock.sample_remainder = static_cast<int32_t>(whole % kSoundRate);
    return static_cast<int32_t>(whole / kSoundRate);
}

int32_t run_sample(Vg5000& m)
{
    return run_cycles(m, next_sample_cycles(m.machine, m.config.cpu_khz));
}
