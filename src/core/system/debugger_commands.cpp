// The debugger's commands: opening and closing with the pause kept, Exec in its four modes,
// the run timer, Stop, and the commands of the lower group (Refresh, Modify, the two loads).
#include "system/debugger_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "debugger/debugger.h"
#include "debugger/fields.h"
#include "devices/display.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

// Tells the window to take the changed groups of the view.
void notify_window()
{
    if (run_state.debugger_open)
        front_end_refresh(*front_end, FrontEndView::debugger_window);
}

} // namespace

void debugger_step()
{
    debugger.timer_running = 0;
    run_cycles(vg5000, 1);
    debugger_show_registers();
    debugger_show_code();
    screen_redraw();
}

int32_t debugger_open()
{
    if (run_state.debugger_open)
        return 0;
    // The pause is set while the debugger is not yet marked open, so that it takes effect.
    debugger.saved_pause = run_state.paused;
    set_pause(run_state, *front_end, 1);
    debugger.mode = DEBUGGER_NEXT_STEP;
    debugger.timer_running = 0;
    debugger.view.changed = 0;
    debugger_show_registers();
    debugger_show_code();
    debugger_show_breakpoint();
    debugger_show_dump();
    run_state.debugger_open = true;
    notify_window();
    return 1;
}

void debugger_close(const char* dump_address_text, const char* load_address_text,
                    const char* fill_byte_text)
{
    if (!run_state.debugger_open)
        return;
    debugger.dump_address = debugger_read_address(dump_address_text);
    debugger.load_address = debugger_read_address(load_address_text);
    debugger.fill_byte = debugger_read_byte(fill_byte_text);
    debugger.timer_running = 0;
    run_state.debugger_open = false;
    set_pause(run_state, *front_end, debugger.saved_pause);
}

void debugger_exec(int32_t mode, const char* breakpoint_text)
{
    if (!run_state.debugger_open || mode < DEBUGGER_INACTIVE || mode > DEBUGGER_NEXT_LINE)
        return;
    debugger.mode = mode;
    debugger.breakpoint = debugger_read_address(breakpoint_text);
    debugger.stop_address = debugger.breakpoint;
    debugger_show_breakpoint();
    debugger_show_code();

    if (mode == DEBUGGER_NEXT_STEP || (mode == DEBUGGER_NEXT_LINE && debugger.next_line < 0)) {
        debugger_step();
    } else {
        if (mode == DEBUGGER_NEXT_LINE) {
            debugger.stop_address = debugger.next_line;
            debugger_show_breakpoint(); // still shows the breakpoint, not the target
        }
        debugger.timer_running = 1;
    }
    notify_window();
}

void debugger_timer_tick()
{
    if (!run_state.debugger_open || !debugger.timer_running)
        return;
    for (int32_t i = 0; i < DEBUGGER_TICK_INSTRUCTIONS; ++i) {
        run_cycles(vg5000, 1);
        if (debugger.mode >= DEBUGGER_STATIC &&
            (cpu.PC & 0xFFFF) == (debugger.stop_address & 0xFFFF)) {
            debugger.timer_running = 0;
            debugger_show_code();
            screen_redraw(); // the picture as the machine stands at the breakpoint
            break;
        }
    }
    debugger_show_registers();
    notify_window();
}

void debugger_stop()
{
    if (!run_state.debugger_open)
        return;
    debugger.timer_running = 0;
    debugger_show_code();
    screen_redraw(); // the picture as the machine stands, not the frame last completed
    notify_window();
}

void debugger_refresh(const char* dump_address_text)
{
    if (!run_state.debugger_open)
        return;
    debugger.dump_address = debugger_read_address(dump_address_text);
    debugger_show_dump();
    notify_window();
}

void debugger_modify(const char* dump_address_text, const char* value_text)
{
    if (!run_state.debugger_open)
        return;
    debugger.dump_address = debugger_read_address(dump_address_text);
    mem_write(cpu, static_cast<uint16_t>(debugger.dump_address),
              static_cast<uint8_t>(debugger_read_byte(value_text)));
    debugger.dump_address = (debugger.dump_address + 1) & 0xFFFF;
    debugger_show_dump();
    notify_window();
}

int32_t debugger_load_binary(const char* load_address_text, const char* path)
{
    if (!run_state.debugger_open)
        return 0;
    debugger.load_address = debugger_read_address(load_address_text);
    if (path == nullptr)
        return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    // The whole file is read before memory is touched, so a read error changes nothing. Of a
    // file longer than the address space only the last 64 KB survive the wrapping writes, so
    // those are kept, each byte at the position it has in the file.
    std::vector<uint8_t> tail(DEBUGGER_ADDRESS_END);
    int64_t total = 0;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        for (size_t i = 0; i < got; ++i)
            tail[static_cast<size_t>((total + static_cast<int64_t>(i)) & 0xFFFF)] = chunk[i];
        total += static_cast<int64_t>(got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return -1;
    const int64_t first = std::max<int64_t>(0, total - DEBUGGER_ADDRESS_END);
    for (int64_t n = first; n < total; ++n)
        mem_write(cpu, static_cast<uint16_t>(debugger.load_address + n),
                  tail[static_cast<size_t>(n & 0xFFFF)]);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void debugger_load_4k(const char* load_address_text, const char* fill_byte_text)
{
    if (!run_state.debugger_open)
        return;
    debugger.load_address = debugger_read_address(load_address_text);
    debugger.fill_byte = debugger_read_byte(fill_byte_text);
    for (int32_t i = 0; i < DEBUGGER_FILL_SIZE; ++i)
        mem_write(cpu, static_cast<uint16_t>(debugger.load_address + i),
                  static_cast<uint8_t>(debugger.fill_byte));
}
