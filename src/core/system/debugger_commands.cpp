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
#include "system/screen_redraw.h"
#include "system/vg5000.h"

namespace {

// Tells the window to take the changed groups of the view.
void notify_window(Vg5000& m)
{
    if (m.run_state.debugger_open)
        front_end_refresh(*m.front_end, FrontEndView::debugger_window);
}

} // namespace

void debugger_step(Vg5000& m)
{
    m.debugger.timer_running = false;
    run_instruction(m);
    debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
    debugger_show_code(m.debugger, m.cpu);
    screen_redraw(m);
}

int32_t debugger_open(Vg5000& m)
{
    if (m.run_state.debugger_open)
        return 0;
    // The pause is set while the debugger is not yet marked open, so that it takes effect.
    m.debugger.saved_pause = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, true);
    m.debugger.mode = DEBUGGER_NEXT_STEP;
    m.debugger.timer_running = false;
    m.debugger.view.changed = 0;
    debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
    debugger_show_code(m.debugger, m.cpu);
    debugger_show_breakpoint(m.debugger);
    debugger_show_dump(m.debugger, m.cpu, m.ef9345);
    m.run_state.debugger_open = true;
    notify_window(m);
    return 1;
}

void debugger_close(Vg5000& m, const char* dump_address_text, const char* load_address_text,
                    const char* fill_byte_text)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.dump_address = debugger_read_address(dump_address_text);
    m.debugger.load_address = debugger_read_address(load_address_text);
    m.debugger.fill_byte = debugger_read_byte(fill_byte_text);
    m.debugger.timer_running = false;
    m.run_state.debugger_open = false;
    set_pause(m.run_state, *m.front_end, m.debugger.saved_pause);
}

void debugger_exec(Vg5000& m, int32_t mode, const char* breakpoint_text)
{
    if (!m.run_state.debugger_open || mode < DEBUGGER_INACTIVE || mode > DEBUGGER_NEXT_LINE)
        return;
    m.debugger.mode = mode;
    m.debugger.breakpoint = debugger_read_address(breakpoint_text);
    m.debugger.stop_address = m.debugger.breakpoint;
    debugger_show_breakpoint(m.debugger);
    debugger_show_code(m.debugger, m.cpu);

    if (mode == DEBUGGER_NEXT_STEP || (mode == DEBUGGER_NEXT_LINE && m.debugger.next_line < 0)) {
        debugger_step(m);
    } else {
        if (mode == DEBUGGER_NEXT_LINE) {
            m.debugger.stop_address = m.debugger.next_line;
            debugger_show_breakpoint(m.debugger); // still shows the breakpoint, not the target
        }
        m.debugger.timer_running = true;
    }
    notify_window(m);
}

void debugger_timer_tick(Vg5000& m)
{
    if (!m.run_state.debugger_open || !m.debugger.timer_running)
        return;
    for (int32_t i = 0; i < DEBUGGER_TICK_INSTRUCTIONS; ++i) {
        run_instruction(m);
        if (m.debugger.mode >= DEBUGGER_STATIC &&
            (m.cpu.PC & 0xFFFF) == (m.debugger.stop_address & 0xFFFF)) {
            m.debugger.timer_running = false;
            debugger_show_code(m.debugger, m.cpu);
            screen_redraw(m); // the picture as the machine stands at the breakpoint
            break;
        }
    }
    debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
    notify_window(m);
}

void debugger_stop(Vg5000& m)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.timer_running = false;
    debugger_show_code(m.debugger, m.cpu);
    screen_redraw(m); // the picture as the machine stands, not the frame last completed
    notify_window(m);
}

void debugger_refresh(Vg5000& m, const char* dump_address_text)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.dump_address = debugger_read_address(dump_address_text);
    debugger_show_dump(m.debugger, m.cpu, m.ef9345);
    notify_window(m);
}

void debugger_modify(Vg5000& m, const char* dump_address_text, const char* value_text)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.dump_address = debugger_read_address(dump_address_text);
    mem_write(m.cpu, static_cast<uint16_t>(m.debugger.dump_address),
              static_cast<uint8_t>(debugger_read_byte(value_text)));
    m.debugger.dump_address = (m.debugger.dump_address + 1) & 0xFFFF;
    debugger_show_dump(m.debugger, m.cpu, m.ef9345);
    notify_window(m);
}

int32_t debugger_load_binary(Vg5000& m, const char* load_address_text, const char* path)
{
    if (!m.run_state.debugger_open)
        return 0;
    m.debugger.load_address = debugger_read_address(load_address_text);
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
        mem_write(m.cpu, static_cast<uint16_t>(m.debugger.load_address + n),
                  tail[static_cast<size_t>(n & 0xFFFF)]);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void debugger_load_4k(Vg5000& m, const char* load_address_text, const char* fill_byte_text)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.load_address = debugger_read_address(load_address_text);
    m.debugger.fill_byte = debugger_read_byte(fill_byte_text);
    for (int32_t i = 0; i < DEBUGGER_FILL_SIZE; ++i)
        mem_write(m.cpu, static_cast<uint16_t>(m.debugger.load_address + i),
                  static_cast<uint8_t>(m.debugger.fill_byte));
}
