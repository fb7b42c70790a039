// The typing engine's steps and windows: the parts of the typing that run the machine.
#include "system/key_sim_steps.h"

#include "devices/display.h"
#include "devices/key_sim.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/wav_tape.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

constexpr int kBurstLine = 256;      // characters per step in "after every line" mode
constexpr int32_t kStepCycles = 128; // cycles per run_cycles call of a trapped step
constexpr int32_t kUnlimited = 0x7FFFFFFF;

bool wait_passed()
{
    return key_sim.clock - key_sim.scan_mark > kKeySimWaitCycles ||
           key_sim.clock - key_sim.typed_mark > kKeySimIdleLimit;
}

// Ends the typing because the ROM stopped reading the keyboard: the screen as it stands,
// warning Msg::typing_stopped.
void give_up()
{
    screen_redraw();
    key_sim_finish();
    front_end_post_warning(*front_end, kKeySimWarning);
}

// A step's burst is over with text left: the screen redrawn (unless KeySim.redraw is off),
// 0x47FE given back, state text_left until the next step or window.
void end_burst()
{
    if (key_sim.redraw)
        screen_redraw();
    key_sim_give_back_byte();
    run_state.key_sim_state = KeySimState::text_left;
}

// Opens a window: state window_open. A step (`eager`) clears 0x47FE at once; a window around the
// machine's own run only when it types its first character: 0x47FE is the keyboard's mode
// byte (IX+4 of the ROM's keyboard variables; bit 0 turns letters into capitals), which the
// ROM's start-up sets, so it is left alone until the line editor reads a key.
void open_window(int32_t quota, bool stop_at_return, bool eager)
{
    key_sim.byte_cleared = false;
    if (eager)
        key_sim_clear_byte();
    key_sim.quota = quota;
    key_sim.stop_at_return = stop_at_return;
    run_state.key_sim_state = KeySimState::window_open;
    run_state.typing_clock = [](Vg5000&, int32_t cycles) { key_sim_count(cycles); };
}

// Closes it: the typing ends when the wait bound was passed (warning Msg::typing_stopped) or the
// text is used up, else goes on at the next window.
void close_window()
{
    if (wait_passed()) {
        give_up();
        return;
    }
    if (key_sim_peek() == 0) {
        key_sim_finish();
        return;
    }
    key_sim.quota = 0;
    key_sim_give_back_byte();
    run_state.key_sim_state = KeySimState::text_left;
}

// ---- Images without the trap: one instruction at a time -------------------------------------

// Runs the machine until the ROM enters its keyboard scan, then has the scan return `code`.
// Returns false when the scan was not reached within kKeySimWaitLimit instructions.
bool type_code(uint8_t code)
{
    int32_t waited = 0;
    while (cpu.PC != kKeyScanEntry) {
        if (waited++ >= kKeySimWaitLimit)
            return false;
        run_cycles(vg5000, 1);
    }
    cpu.A = code;
    cpu.PC = kKeyScanReturn;
    ++key_sim.typed;
    return true;
}

void step_untrapped()
{
    const int burst = key_sim.burst == 1 ? 1 : kBurstLine;
    open_window(burst, true, true);
    int typed = 0;
    while (typed < burst) {
        const size_t at = static_cast<size_t>(key_sim.next);
        const uint8_t c = at < key_sim.text.size() ? key_sim.text[at] : 0;
        ++key_sim.next;
        if (c == 0) {
            key_sim_finish();
            return;
        }
        if (!key_sim_types(c))
            continue;
        if (!type_code(c)) {
            give_up();
            return;
        }
        ++typed;
        if (c == kKeySimReturn)
            break;
    }
    end_burst();
}

} // namespace

void key_sim_count(int32_t cycles)
{
    key_sim.clock += cycles;
    if (wav_tape_moving(wav_tape, cassette)) {
        key_sim.scan_mark += cycles;
        key_sim.typed_mark += cycles;
    }
}

void key_sim_step()
{
    if (key_sim.text.empty()) {
        run_state.key_sim_state = KeySimState::none;
        return;
    }
    if (!key_sim_scan_trapped()) {
        step_untrapped();
        return;
    }
    if (key_sim_peek() == 0) {
        key_sim.byte_cleared = false;
        key_sim_finish();
        return;
    }
    open_window(key_sim.burst == 1 ? 1 : kBurstLine, true, true);
    while (key_sim.quota > 0 && key_sim_peek() != 0 && !wait_passed())
        run_cycles(vg5000, kStepCycles);
    if (wait_passed()) {
        close_window(); // warning Msg::typing_stopped
    } else if (key_sim.quota > 0) {
        key_sim_finish(); // the text ended inside the burst: no redraw
    } else {
        // A full burst: the end of the text, if it is reached, is the next step's to find.
        end_burst();
    }
}

void key_sim_begin()
{
    if (run_state.key_sim_state != KeySimState::text_left)
        return;
    if (key_sim.text.empty()) {
        run_state.key_sim_state = KeySimState::none;
        return;
    }
    if (!key_sim_scan_trapped()) {
        key_sim_step();
        return;
    }
    if (key_sim_peek() == 0) {
        key_sim.byte_cleared = false;
        key_sim_finish();
        return;
    }
    open_window(key_sim.burst == 1 ? 1 : kUnlimited, false, false);
}

void key_sim_end()
{
    if (run_state.key_sim_state == KeySimState::window_open)
        close_window();
}
