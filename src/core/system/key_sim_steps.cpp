// The typing engine's steps and windows: the parts of the typing that run the machine.
#include "system/key_sim_steps.h"

#include "devices/display.h"
#include "devices/key_sim.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/wav_tape.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/vg5000.h"

namespace {

constexpr int kBurstLine = 256;      // characters per step in "after every line" mode
constexpr int32_t kStepCycles = 128; // cycles per run_cycles call of a trapped step
constexpr int32_t kUnlimited = 0x7FFFFFFF;

bool wait_passed(Vg5000& m)
{
    return m.key_sim.clock - m.key_sim.scan_mark > kKeySimWaitCycles ||
           m.key_sim.clock - m.key_sim.typed_mark > kKeySimIdleLimit;
}

// Ends the typing because the ROM stopped reading the keyboard: the screen as it stands,
// warning Msg::typing_stopped.
void give_up(Vg5000& m)
{
    screen_redraw(m);
    key_sim_finish(m.key_sim, m.run_state, m.machine);
    front_end_post_warning(*m.front_end, kKeySimWarning);
}

// A step's burst is over with text left: the screen redrawn (unless KeySim.redraw is off),
// 0x47FE given back, state text_left until the next step or window.
void end_burst(Vg5000& m)
{
    if (m.key_sim.redraw)
        screen_redraw(m);
    key_sim_give_back_byte(m.key_sim, m.machine);
    m.run_state.key_sim_state = KeySimState::text_left;
}

// Opens a window: state window_open. A step (`eager`) clears 0x47FE at once; a window around the
// machine's own run only when it types its first character: 0x47FE is the keyboard's mode
// byte (IX+4 of the ROM's keyboard variables; bit 0 turns letters into capitals), which the
// ROM's start-up sets, so it is left alone until the line editor reads a key.
void open_window(Vg5000& m, int32_t quota, bool stop_at_return, bool eager)
{
    m.key_sim.byte_cleared = false;
    if (eager)
        key_sim_clear_byte(m.key_sim, m.machine);
    m.key_sim.quota = quota;
    m.key_sim.stop_at_return = stop_at_return;
    m.run_state.key_sim_state = KeySimState::window_open;
    m.run_state.typing_clock = key_sim_count;
}

// Closes it: the typing ends when the wait bound was passed (warning Msg::typing_stopped) or the
// text is used up, else goes on at the next window.
void close_window(Vg5000& m)
{
    if (wait_passed(m)) {
        give_up(m);
        return;
    }
    if (key_sim_peek(m.key_sim) == 0) {
        key_sim_finish(m.key_sim, m.run_state, m.machine);
        return;
    }
    m.key_sim.quota = 0;
    key_sim_give_back_byte(m.key_sim, m.machine);
    m.run_state.key_sim_state = KeySimState::text_left;
}

// ---- Images without the trap: one instruction at a time -------------------------------------

// Runs the machine until the ROM enters its keyboard scan, then has the scan return `code`.
// Returns false when the scan was not reached within kKeySimWaitLimit instructions.
bool type_code(Vg5000& m, uint8_t code)
{
    int32_t waited = 0;
    while (m.cpu.PC != kKeyScanEntry) {
        if (waited++ >= kKeySimWaitLimit)
            return false;
        run_instruction(m);
    }
    m.cpu.A = code;
    m.cpu.PC = kKeyScanReturn;
    ++m.key_sim.typed;
    return true;
}

void step_untrapped(Vg5000& m)
{
    const int burst = m.key_sim.burst == 1 ? 1 : kBurstLine;
    open_window(m, burst, true, true);
    int typed = 0;
    while (typed < burst) {
        const size_t at = static_cast<size_t>(m.key_sim.next);
        const uint8_t c = at < m.key_sim.text.size() ? m.key_sim.text[at] : 0;
        ++m.key_sim.next;
        if (c == 0) {
            key_sim_finish(m.key_sim, m.run_state, m.machine);
            return;
        }
        if (!key_sim_types(c))
            continue;
        if (!type_code(m, c)) {
            give_up(m);
            return;
        }
        ++typed;
        if (c == kKeySimReturn)
            break;
    }
    end_burst(m);
}

} // namespace

void key_sim_count(Vg5000& m, int32_t cycles)
{
    m.key_sim.clock += cycles;
    if (wav_tape_moving(m.wav_tape, m.cassette)) {
        m.key_sim.scan_mark += cycles;
        m.key_sim.typed_mark += cycles;
    }
}

void key_sim_step(Vg5000& m)
{
    if (m.key_sim.text.empty()) {
        m.run_state.key_sim_state = KeySimState::none;
        return;
    }
    if (!key_sim_scan_trapped(m.machine)) {
        step_untrapped(m);
        return;
    }
    if (key_sim_peek(m.key_sim) == 0) {
        m.key_sim.byte_cleared = false;
        key_sim_finish(m.key_sim, m.run_state, m.machine);
        return;
    }
    open_window(m, m.key_sim.burst == 1 ? 1 : kBurstLine, true, true);
    while (m.key_sim.quota > 0 && key_sim_peek(m.key_sim) != 0 && !wait_passed(m))
        run_cycles(m, kStepCycles);
    if (wait_passed(m)) {
        close_window(m); // warning Msg::typing_stopped
    } else if (m.key_sim.quota > 0) {
        key_sim_finish(m.key_sim, m.run_state,
                       m.machine); // the text ended inside the burst: no redraw
    } else {
        // A full burst: the end of the text, if it is reached, is the next step's to find.
        end_burst(m);
    }
}

void key_sim_begin(Vg5000& m)
{
    if (m.run_state.key_sim_state != KeySimState::text_left)
        return;
    if (m.key_sim.text.empty()) {
        m.run_state.key_sim_state = KeySimState::none;
        return;
    }
    if (!key_sim_scan_trapped(m.machine)) {
        key_sim_step(m);
        return;
    }
    if (key_sim_peek(m.key_sim) == 0) {
        m.key_sim.byte_cleared = false;
        key_sim_finish(m.key_sim, m.run_state, m.machine);
        return;
    }
    open_window(m, m.key_sim.burst == 1 ? 1 : kUnlimited, false, false);
}

void key_sim_end(Vg5000& m)
{
    if (m.run_state.key_sim_state == KeySimState::window_open)
        close_window(m);
}

void key_sim_frame(Vg5000& m)
{
    key_sim_begin(m);
    for (int row = 0; row < kRowSteps; ++row)
        run_cycles(m, m.machine.line_period);
    key_sim_end(m);
}
