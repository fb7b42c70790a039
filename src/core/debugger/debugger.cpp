// The debugger's operations: opening and closing with the pause kept, Exec in its four modes,
// the run timer, Stop, and the commands of the lower group (Refresh, Modify, the two loads).
#include "debugger/debugger.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "debugger/fields.h"
#include "debugger/listing.h"
#include "devices/display.h"
#include "ef9345/ef9345.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"

const char* const debugger_register_labels[DEBUGGER_REGISTER_FIELDS] = {
    "PC",   "SP",   "IY",   "IX",   "AF",  "BC", "DE", "HL",
    "A'F'", "B'C'", "D'E'", "H'L'", "IFF", " I", " R",
};
const char* const debugger_cycle_labels[DEBUGGER_CYCLE_FIELDS] = {
    "IRQ cycle",
    "Line cycle",
    "Line number",
};
const char* const debugger_ef9345_labels[DEBUGGER_EF9345_FIELDS] = {
    "R0",  "R1",  "R2",  "R3",  "R4",  "R5",     "R6",    "R7",
    "TGS", "MAT", "PAT", "DOR", "ROR", "Status", "Index",
};

namespace {

// First port of each of the three port lines.
constexpr int kPortLineStarts[3] = {0x80, 0xA0, 0xC0};
// One past the last address the lower lists may start a line at.
constexpr int32_t kAddressEnd = 0x10000;

std::string hex4(int32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

std::string hex2(int32_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(value & 0xFF));
    return text;
}

std::string decimal(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

// Tells the window to take the changed groups of the view.
void notify_window()
{
    if (run_state.debugger_open)
        front_end_refresh(*front_end, FrontEndView::debugger_window);
}

} // namespace

void debugger_show_registers()
{
    DebuggerView& v = debugger.view;
    const uint16_t pairs[12] = {cpu.PC, cpu.SP, cpu.IY,     cpu.IX,     cpu.AF,     cpu.BC,
                                cpu.DE, cpu.HL, cpu.AF_alt, cpu.BC_alt, cpu.DE_alt, cpu.HL_alt};
    for (int i = 0; i < 12; ++i)
        v.registers[i] = hex4(pairs[i]);
    v.registers[12] = hex2(cpu.iff);
    v.registers[13] = hex2(cpu.I);
    v.registers[14] = hex2(cpu.R);

    v.cycles[0] = decimal(machine.irq_cycles);
    v.cycles[1] = decimal(machine.line_cycles);
    v.cycles[2] = decimal(machine.line_number);

    for (int i = 0; i < 8; ++i)
        v.ef9345[i] = hex2(ef9345.reg[i]);
    v.ef9345[8] = hex2(ef9345.tgs);
    v.ef9345[9] = hex2(ef9345.mat);
    v.ef9345[10] = hex2(ef9345.pat);
    v.ef9345[11] = hex2(ef9345.dor);
    v.ef9345[12] = hex2(ef9345.ror);
    v.ef9345[13] = hex2(ef9345.status);
    v.ef9345[14] = hex4(ef9345_pointer_address(ef9345, 0));

    v.ports.clear();
    for (int start : kPortLineStarts)
        v.ports.push_back(debugger_dump_line(start, &machine.ports[start]));
    v.changed |= DEBUGGER_SHOWN_REGISTERS;
}

void debugger_show_code()
{
    int32_t length = 1;
    std::string line = debugger_disassembly_line(cpu.PC, &length);
    debugger.next_line = -1;
    if (line.find("CALL") != std::string::npos || line.find("HALT") != std::string::npos)
        debugger.next_line = (cpu.PC + length) & 0xFFFF;
    // From PC on, wrapping after 0xFFFF: only the line count limits this list.
    debugger_disassembly_lines(cpu.PC, INT32_MAX, DEBUGGER_CODE_LINES, debugger.view.code);
    debugger.view.changed |= DEBUGGER_SHOWN_CODE;
}

void debugger_show_breakpoint()
{
    debugger.view.breakpoint = hex4(debugger.breakpoint);
    debugger.view.mode = debugger.mode;
    debugger.view.changed |= DEBUGGER_SHOWN_BREAKPOINT;
}

void debugger_show_dump()
{
    DebuggerView& v = debugger.view;
    const int32_t start = debugger.dump_address & 0xFFFF;
    v.dump_address = hex4(start);
    v.value = hex2(mem_read(cpu, static_cast<uint16_t>(start)));
    v.load_address = hex4(debugger.load_address);
    v.fill_byte = hex2(debugger.fill_byte);

    // The lower lists cover 4 KB, and stop at the top of the address space (the last line may
    // show bytes wrapped from 0x0000).
    const int32_t limit = std::min(start + DEBUGGER_DUMP_SPAN, kAddressEnd);
    debugger_disassembly_lines(start, limit, DEBUGGER_DUMP_SPAN, v.dump_code);
    debugger_memory_dump_lines(start, limit, v.dump_bytes);

    v.vram.clear();
    for (int32_t a = 0; a < kVramSize; a += DEBUGGER_DUMP_LINE_BYTES)
        v.vram.push_back(debugger_dump_line(a, &ef9345.vram[a]));
    v.changed |= DEBUGGER_SHOWN_DUMP;
}

void debugger_step()
{
    debugger.timer_running = 0;
    run_cycles(1);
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
    set_pause(1);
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
    set_pause(debugger.saved_pause);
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
        run_cycles(1);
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
    std::vector<uint8_t> tail(kAddressEnd);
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
    const int64_t first = std::max<int64_t>(0, total - kAddressEnd);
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
