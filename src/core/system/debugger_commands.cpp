// The debugger's commands: opening and closing with the pause kept, Exec in its four modes,
// the run timer, Stop, and the commands of the lower group (Refresh, Modify, the two loads).
#include "system/debugger_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "debugger/breakpoints.h"
#include "debugger/call_stack.h"
#include "debugger/debugger.h"
#include "debugger/expression.h"
#include "debugger/fields.h"
#include "debugger/labelled_disassembly.h"
#include "debugger/memory_view.h"
#include "debugger/pc_history.h"
#include "debugger/stepping.h"
#include "debugger/symbols.h"
#include "debugger/trace_writer.h"
#include "debugger/video_view.h"
#include "devices/display.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Tells the window to take the changed groups of the view.
void notify_window(Vg5000& m)
{
    // Some commands, such as those on the breakpoint list, also work while the debugger is closed;
    // they then change the state and the view's marks without asking the front end for anything.
    if (m.run_state.debugger_open)
        front_end_refresh(*m.front_end, FrontEndView::debugger_window);
}

// Instructions of the history the stop shows (the whole ring), and stack words its call stack
// looks at.
constexpr size_t kStopHistoryLines = kPcHistorySize;
// Emulated milliseconds a tick of the run timer runs a checked run for (ten times real time at
// the timer's 100 ms).
constexpr int64_t kDebuggerTickMs = 1000;
constexpr int32_t kStopStackWords = 32;

// Ends the trace to a file: it takes its name, or view.trace_error says why not.
void end_trace(Vg5000& m)
{
    // No open file means no trace, so callers may come here without checking; an earlier
    // trace_error is then left as it is.
    Debugger& d = m.debugger;
    if (d.trace.file == nullptr)
        return;
    // Copied before trace_stop works on d.trace, so that the error text does not depend on what
    // that call leaves there.
    const std::string path = d.trace.path;
    d.view.trace_error =
        trace_stop(d.trace) ? std::string() : message_with(MsgWith::trace_cannot_write, path);
    d.view.tracing = false;
    d.view.changed |= DEBUGGER_SHOWN_STOP;
}

// Each memory view's rows again.
void show_memory(Vg5000& m)
{
    debugger_show_memory(m.debugger, m.cpu);
}

// After each instruction of a checked run: its address into the history, the trace, then the
// checks.
bool check_instruction(Vg5000& m)
{
    Debugger& d = m.debugger;
    WatchingCpu& z = m.watching_cpu;
    // The instruction just executed, while z.PC already holds the address of the next one. The
    // history, the trace and the access checks speak of the first, the execute breakpoints of the
    // second.
    const uint16_t pc = d.instruction_pc;
    pc_history_push(d.history, pc);
    if (d.trace.file != nullptr &&
        !trace_step(d.trace, z, debugger_labels(d), m.machine.cycle_clock, m.machine.irq_count))
        end_trace(m);
    // -1 means that no breakpoint is the cause. The checks go in order of priority: an access made
    // by this instruction, a single step, the step's goal, then an execute breakpoint on the next
    // instruction; the last two are skipped once a stop is decided.
    int32_t hit = -1;
    if (z.noted.count != 0)
        hit = breakpoints_check_accesses(d.breakpoints, z.noted, z, pc, &d.symbols, &d.log);
    bool stop = hit >= 0 || d.single;
    if (!stop && d.goal.kind != StepKind::none)
        stop = step_goal_reached(d.goal, z, pc);
    // The mark at PC is a cheap filter: the list is gone through only where an execute breakpoint
    // is marked. As this looks at the next instruction, the run stops before it executes, and a
    // run started on a breakpoint gets past it instead of stopping at once.
    if (!stop && (d.breakpoints.memory_marks[z.PC] & kMarkExecute) != 0) {
        hit = breakpoints_check_execute(d.breakpoints, z, &d.symbols, &d.log);
        stop = hit >= 0;
    }
    // Moved on at each instruction, stop or not, so that the next call names the right one.
    d.instruction_pc = z.PC;
    // The hit is kept for stop_reason, and d.stopped is what ends the loop in debugger_run.
    if (stop) {
        d.hit = hit;
        d.stopped = true;
    }
    return stop;
}

// The list's lines, the stopwatch, the history and the call stack after a stop.
void show_stop(Vg5000& m, const std::string& why)
{
    Debugger& d = m.debugger;
    DebuggerView& v = d.view;
    v.stop = why;
    // Cycles since start_run noted the clock, so the time covers the whole run even when it was
    // spread over many timer ticks.
    v.stopwatch = stopwatch_text(m.machine.cycle_clock - d.run_from, m.config.cpu_khz);
    v.history.clear();
    const std::vector<uint16_t> recent = pc_history_recent(d.history);
    const size_t first = recent.size() > kStopHistoryLines ? recent.size() - kStopHistoryLines : 0;
    for (size_t i = first; i < recent.size(); ++i) {
        // A line is the address, the symbol if there is one, then the instruction: at 0x4000 with
        // a symbol START it begins "4000  START  ". The instruction is decoded from memory as it
        // is now, so code that has rewritten itself since shows its present bytes, not those
        // executed.
        std::string line = symbol_name_at(d.symbols, recent[i]);
        char address[8];
        std::snprintf(address, sizeof address, "%04X  ", recent[i]);
        line = address + (line.empty() ? std::string() : line + "  ") +
               labelled_disassembly(m.cpu, recent[i], &d.symbols, nullptr);
        v.history.push_back(line);
    }
    v.call_stack.clear();
    for (const CallFrame& frame : call_stack(m.cpu, kStopStackWords))
        v.call_stack.push_back(call_frame_text(frame, &d.symbols));
    v.breakpoints.clear();
    for (const Breakpoint& b : d.breakpoints.items)
        v.breakpoints.push_back(breakpoint_line(b));
    // The video part is built from the chip as it stands at the stop, so it belongs to the same
    // moment as the history and the call stack above.
    video_view_build(v.video, m.ef9345, m.charsets, m.machine.line_number);
    v.changed |= DEBUGGER_SHOWN_STOP;
    show_memory(m);
}

// The list's lines, after a change of the list.
void show_breakpoints(Vg5000& m)
{
    Debugger& d = m.debugger;
    d.view.breakpoints.clear();
    for (const Breakpoint& b : d.breakpoints.items)
        d.view.breakpoints.push_back(breakpoint_line(b));
    d.view.changed |= DEBUGGER_SHOWN_STOP;
    notify_window(m);
}

// Reads one line of the list for an add or a replace; refused: the error shown, false.
bool read_breakpoint_line(Vg5000& m, const char* line, Breakpoint& into)
{
    Debugger& d = m.debugger;
    BreakpointParse p = breakpoint_parse_line(line, &d.symbols);
    if (!p.ok) {
        // The caller's list has not been touched yet: a refused line changes only the error shown.
        d.view.breakpoints_error = field_error_text(p.error);
        d.view.changed |= DEBUGGER_SHOWN_STOP;
        notify_window(m);
        return false;
    }
    into = std::move(p.breakpoint);
    d.view.breakpoints_error.clear();
    return true;
}

bool breakpoint_index_ok(const Vg5000& m, int32_t index)
{
    // Negative values are refused before any caller casts the index to size_t, where -1 would
    // become a huge position.
    return index >= 0 && index < static_cast<int32_t>(m.debugger.breakpoints.items.size());
}

bool memory_index_ok(const Vg5000& m, int32_t index)
{
    // The same rule as for breakpoints: callers cast the index to size_t only after this test.
    return index >= 0 && index < static_cast<int32_t>(m.debugger.memory_views.size());
}

// Shows the memory views, the error of view index set (or cleared when ok).
bool memory_result(Vg5000& m, int32_t index, const FieldResult& r)
{
    // The rows come first and the error after, so that the text is written into the entries as
    // show_memory leaves them.
    show_memory(m);
    m.debugger.view.memory[static_cast<size_t>(index)].error =
        r.ok ? std::string() : field_error_text(r.error);
    notify_window(m);
    return r.ok;
}

// What made the run that ended stop.
std::string stop_reason(const Vg5000& m)
{
    const Debugger& d = m.debugger;
    // d.hit is a position in the list, so it has to be turned into text before the list changes;
    // the range test covers -1, which stands for a stop without a breakpoint.
    if (d.hit >= 0 && d.hit < static_cast<int32_t>(d.breakpoints.items.size()))
        return message_with(MsgWith::debugger_stopped_by,
                            breakpoint_line(d.breakpoints.items[static_cast<size_t>(d.hit)]));
    // A single step needs no explanation, so its reason is empty.
    if (d.single)
        return "";
    // What remains is a goal reached: the place is named by its symbol, or by four hexadecimal
    // digits when it has none.
    std::string at = symbol_name_at(d.symbols, m.cpu.PC);
    if (at.empty()) {
        char address[8];
        std::snprintf(address, sizeof address, "%04X", m.cpu.PC);
        at = address;
    }
    return message_with(MsgWith::debugger_reached, at);
}

// The picture as the machine stands, drawn without touching the chip: drawing a row leaves
// marks in it (busy, the last glyph read) that the program could see, and the run resumed
// must find the chip as the stop left it.
void show_picture(Vg5000& m)
{
    const Ef9345 chip = m.ef9345;
    const Ef9345RowReads row_reads = m.row_reads;
    const RenderTracking tracking = m.render_tracking;
    screen_redraw(m);
    m.ef9345 = chip;
    m.row_reads = row_reads;
    m.render_tracking = tracking;
}

// Starts a checked run with the goal given (kind none and single: one instruction).
void start_run(Vg5000& m, const StepGoal& goal, bool single)
{
    // This only prepares the run: no instruction executes until debugger_run is called, directly
    // or by the timer. With no goal and single false, nothing but a breakpoint or debugger_stop
    // ends it.
    Debugger& d = m.debugger;
    d.goal = goal;
    d.single = single;
    d.checked_run = true;
    d.hit = -1;
    d.stopped = false;
    d.run_from = m.machine.cycle_clock;
    // Taken before the first instruction, since a later copy would already hold what the run
    // wrote.
    memory_snapshot_take(d.memory_before, m.cpu);
}

} // namespace

// The processor with the checking bus (system/vg5000.cpp compiles it).
int32_t debugger_execute_watching(Vg5000Cpu& z, int32_t budget)
{
    // The cast is valid only because the processor handed over is a WatchingCpu underneath;
    // debugger_run puts this function in run_state.execute for the length of a run that watches
    // reads, writes or ports.
    return z80_execute(static_cast<WatchingCpu&>(z), budget);
}

// Executes one instruction through run_instruction, without the hook and the goal of a checked
// run, which is what sets it apart from debugger_step_into. It neither tests that the debugger is
// open nor refreshes the window: debugger_exec does both around it.
void debugger_step(Vg5000& m)
{
    m.debugger.timer_running = false;
    memory_snapshot_take(m.debugger.memory_before, m.cpu);
    run_instruction(m);
    show_memory(m);
    debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
    debugger_show_code(m.debugger, m.cpu);
    screen_redraw(m);
}

// Returns 1 when it opens the debugger and 0 when it was open already, in which case the saved
// pause is not overwritten by the debugger's own pause.
int32_t debugger_open(Vg5000& m)
{
    if (m.run_state.debugger_open)
        return 0;
    // The pause is set while the debugger is not yet marked open, so that it takes effect.
    m.debugger.saved_pause = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, true);
    m.debugger.mode = DEBUGGER_NEXT_STEP;
    m.debugger.timer_running = false;
    // Cleared before the calls below, so that the marks the window finds are those of this
    // opening.
    m.debugger.view.changed = 0;
    debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
    debugger_show_code(m.debugger, m.cpu);
    debugger_show_breakpoint(m.debugger);
    debugger_show_dump(m.debugger, m.cpu, m.ef9345);
    show_stop(m, "");
    // Set once the view is filled, so the refresh that follows is the first one the window gets
    // and shows a complete state.
    m.run_state.debugger_open = true;
    notify_window(m);
    return 1;
}

// Keeps the values of the three fields for the next opening, ends a running trace and gives the
// machine back the pause it had before debugger_open. Does nothing when the debugger is closed.
void debugger_close(Vg5000& m, const char* dump_address_text, const char* load_address_text,
                    const char* fill_byte_text)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.dump_address = debugger_read_address(dump_address_text);
    m.debugger.load_address = debugger_read_address(load_address_text);
    m.debugger.fill_byte = debugger_read_byte(fill_byte_text);
    m.debugger.timer_running = false;
    end_trace(m);
    m.run_state.debugger_open = false;
    // Comes after the debugger is marked closed, for the same reason that debugger_open sets its
    // pause before marking it open.
    set_pause(m.run_state, *m.front_end, m.debugger.saved_pause);
}

// Next step executes one instruction at once; the other modes only start the timer, and
// debugger_timer_tick does the running. A mode out of range, or a closed debugger, changes
// nothing.
void debugger_exec(Vg5000& m, int32_t mode, const char* breakpoint_text)
{
    if (!m.run_state.debugger_open || mode < DEBUGGER_INACTIVE || mode > DEBUGGER_NEXT_LINE)
        return;
    m.debugger.mode = mode;
    m.debugger.breakpoint = debugger_read_address(breakpoint_text);
    // The address that stops the run is held apart from the breakpoint typed, so that the next
    // line mode can aim elsewhere without losing the user's value.
    m.debugger.stop_address = m.debugger.breakpoint;
    debugger_show_breakpoint(m.debugger);
    debugger_show_code(m.debugger, m.cpu);

    // A negative next_line means there is no following line to aim at, so this mode falls back to
    // a single step.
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

// One tick of the run timer serves two kinds of run: a checked run gets a share of cycles through
// debugger_run, which updates the view itself, and a run of debugger_exec gets a fixed number of
// instructions here.
void debugger_timer_tick(Vg5000& m)
{
    if (!m.run_state.debugger_open || !m.debugger.timer_running)
        return;
    if (m.debugger.checked_run) {
        // Kilohertz times milliseconds gives cycles: at 4000 kHz a tick asks for 4000 * 1000 =
        // 4,000,000 cycles.
        debugger_run(m, static_cast<int64_t>(m.config.cpu_khz) * kDebuggerTickMs);
        return;
    }
    // The bound gives control back between ticks, so that debugger_stop can be called even if the
    // address is never reached.
    for (int32_t i = 0; i < DEBUGGER_TICK_INSTRUCTIONS; ++i) {
        run_instruction(m);
        // Tested after the instruction, so a run that starts on its own stop address leaves it
        // first. Both sides are cut to 16 bits because the stop address is held in a wider type.
        // Modes below DEBUGGER_STATIC run on without this test.
        if (m.debugger.mode >= DEBUGGER_STATIC &&
            (m.cpu.PC & 0xFFFF) == (m.debugger.stop_address & 0xFFFF)) {
            m.debugger.timer_running = false;
            debugger_show_code(m.debugger, m.cpu);
            screen_redraw(m); // the picture as the machine stands at the breakpoint
            break;
        }
    }
    debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
    show_memory(m);
    notify_window(m);
}

// Ends either kind of run by hand.
void debugger_stop(Vg5000& m)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.timer_running = false;
    // Only a checked run has a stopwatch, a history and a goal to close. The hit is cleared
    // because no breakpoint caused this stop, and the reason shown is empty.
    if (m.debugger.checked_run) {
        m.debugger.checked_run = false;
        m.debugger.hit = -1;
        // A trace started with a count is not ended here: it stays open and goes on with the next
        // checked run.
        if (m.debugger.trace_until_stop)
            end_trace(m);
        show_stop(m, "");
    }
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
    // Moves on to the next byte, with 0xFFFF followed by 0x0000, before the dump is shown.
    m.debugger.dump_address = (m.debugger.dump_address + 1) & 0xFFFF;
    debugger_show_dump(m.debugger, m.cpu, m.ef9345);
    show_memory(m);
    notify_window(m);
}

// Returns the number of bytes in the file, 0 when the debugger is closed or no path is given, and
// -1 when the file cannot be opened or read. The load address is stored even without a path.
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
        // The buffer is a ring indexed by the file position modulo 65536: byte 65536 takes the
        // place of byte 0, which is also the memory address it would have overwritten.
        for (size_t i = 0; i < got; ++i)
            tail[static_cast<size_t>((total + static_cast<int64_t>(i)) & 0xFFFF)] = chunk[i];
        total += static_cast<int64_t>(got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return -1;
    // For a file of 70000 bytes, first is 70000 - 65536 = 4464: bytes 4464 to 69999 are written,
    // each address once. A file of 64 KB or less starts at 0.
    const int64_t first = std::max<int64_t>(0, total - DEBUGGER_ADDRESS_END);
    // The cast wraps the address: loaded at 0xFFF0, byte 16 of the file goes to 0x0000.
    for (int64_t n = first; n < total; ++n)
        mem_write(m.cpu, static_cast<uint16_t>(m.debugger.load_address + n),
                  tail[static_cast<size_t>(n & 0xFFFF)]);
    show_memory(m);
    // The count is 64 bits wide while reading and is capped here to fit the return type.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Reads no file: writes the same fill byte to DEBUGGER_FILL_SIZE addresses from the load address
// on, wrapping after 0xFFFF.
void debugger_load_4k(Vg5000& m, const char* load_address_text, const char* fill_byte_text)
{
    if (!m.run_state.debugger_open)
        return;
    m.debugger.load_address = debugger_read_address(load_address_text);
    m.debugger.fill_byte = debugger_read_byte(fill_byte_text);
    for (int32_t i = 0; i < DEBUGGER_FILL_SIZE; ++i)
        mem_write(m.cpu, static_cast<uint16_t>(m.debugger.load_address + i),
                  static_cast<uint8_t>(m.debugger.fill_byte));
    show_memory(m);
}

// Runs the checked run prepared by start_run for about `cycles` cycles and returns those really
// run, 0 if none is prepared. When the cycles run out first, checked_run stays set and the next
// call carries on with the same goal, so one run may span many timer ticks.
int64_t debugger_run(Vg5000& m, int64_t cycles)
{
    Debugger& d = m.debugger;
    if (!d.checked_run)
        return 0;
    // The checking bus is needed only for reads, writes and ports. Execute breakpoints and goals
    // are found by check_instruction between instructions, so without watched accesses the usual
    // processor runs.
    const bool watching =
        (d.breakpoints.watched & (kMarkRead | kMarkWrite)) != 0 || d.breakpoints.ports_watched != 0;
    // Kept to be put back after the loop, so that check_instruction is installed only while this
    // function runs.
    bool (*const saved_watch)(Vg5000&) = m.instruction_watch;
    m.instruction_watch = check_instruction;
    if (watching) {
        m.watching_cpu.list = &d.breakpoints;
        // Accesses noted earlier are dropped, or the first instruction would be held responsible
        // for them.
        m.watching_cpu.noted.count = 0;
        m.run_state.execute = debugger_execute_watching;
    }
    // Set again at each call, since PC may have moved between two runs without check_instruction
    // seeing it.
    d.instruction_pc = m.cpu.PC;
    d.stopped = false;
    int64_t run = 0;
    // Cycles are counted in whole chunks as run_cycles reports them, so the total may pass
    // `cycles` a little; d.stopped is tested after each chunk.
    while (run < cycles && !d.stopped)
        run += run_cycles(m, kDebuggerRunChunk);
    // Both hooks are taken out before anything is shown, so that later execution by other paths is
    // not checked.
    m.run_state.execute = nullptr;
    m.instruction_watch = saved_watch;
    // Only the newest kDebuggerLogMax entries stay; the oldest are erased from the front.
    if (d.log.size() > kDebuggerLogMax)
        d.log.erase(d.log.begin(),
                    d.log.begin() + static_cast<std::ptrdiff_t>(d.log.size() - kDebuggerLogMax));
    // The run is over: it is disarmed and the timer stopped before the stop is shown, or the next
    // tick would resume it.
    if (d.stopped) {
        d.checked_run = false;
        d.timer_running = false;
        if (d.trace_until_stop)
            end_trace(m);
        show_stop(m, stop_reason(m));
        debugger_show_code(d, m.cpu);
        show_picture(m);
    }
    debugger_show_registers(d, m.cpu, m.machine, m.ef9345);
    notify_window(m);
    return run;
}

// Executes one instruction as a checked run, so it also enters the history, the trace and the
// access checks, unlike debugger_step.
void debugger_step_into(Vg5000& m)
{
    if (!m.run_state.debugger_open)
        return;
    start_run(m, StepGoal{}, true);
    m.debugger.timer_running = false;
    // No cycle limit is needed: with single set, check_instruction stops after the first
    // instruction. The step is therefore complete on return, without the timer.
    debugger_run(m, INT64_MAX);
}

// The goal is worked out from the instruction at PC before anything runs. When there is nothing to
// step over it becomes a plain step, done at once; otherwise the timer runs up to the goal, and a
// breakpoint met on the way stops it earlier.
void debugger_step_over(Vg5000& m)
{
    if (!m.run_state.debugger_open)
        return;
    const StepGoal goal = step_over_goal(m.cpu);
    if (goal.kind == StepKind::none) {
        debugger_step_into(m);
        return;
    }
    start_run(m, goal, false);
    m.debugger.timer_running = true;
    notify_window(m);
}

// Like stepping over, this returns with the run only started: the timer carries it to the goal,
// which is taken from the processor's state at this moment.
void debugger_step_out(Vg5000& m)
{
    if (!m.run_state.debugger_open)
        return;
    start_run(m, step_out_goal(m.cpu), false);
    m.debugger.timer_running = true;
    notify_window(m);
}

bool debugger_run_to(Vg5000& m, const char* address_text)
{
    if (!m.run_state.debugger_open)
        return false;
    // The text may use symbols, and the value may not exceed 0xFFFF, so the cast to 16 bits below
    // loses nothing.
    const ConstantParse address =
        expression_constant(address_text, &m.debugger.symbols, DEBUGGER_ADDRESS_END - 1);
    m.debugger.view.changed |= DEBUGGER_SHOWN_STOP;
    // A refused address leaves its error in the view and starts nothing; a run already prepared
    // keeps its goal.
    if (!address.ok) {
        m.debugger.view.run_to_error = field_error_text(address.error);
        notify_window(m);
        return false;
    }
    m.debugger.view.run_to_error.clear();
    start_run(m, run_to_goal(m.cpu, static_cast<uint16_t>(address.value)), false);
    m.debugger.timer_running = true;
    notify_window(m);
    return true;
}

// Runs with no goal: a breakpoint ends it, or debugger_stop.
void debugger_continue(Vg5000& m)
{
    if (!m.run_state.debugger_open)
        return;
    start_run(m, StepGoal{}, false);
    m.debugger.timer_running = true;
    notify_window(m);
}

// Reads a whole list from text and shows the list as it stands afterwards, whether or not the text
// was accepted, so the window matches what a run will check.
bool debugger_set_breakpoints(Vg5000& m, const char* text)
{
    Debugger& d = m.debugger;
    const BreakpointRead r = breakpoints_read(text, &d.symbols, d.breakpoints);
    d.view.breakpoints_error = r.ok ? std::string() : breakpoints_read_error_text(r);
    show_breakpoints(m);
    return r.ok;
}

bool debugger_load_symbols(Vg5000& m, const char* path)
{
    Debugger& d = m.debugger;
    const SymbolLoad r = symbols_load(path, d.symbols);
    if (r.ok) {
        // Only a bad line has a line number to put in its message; the other errors are plain
        // texts.
        d.view.symbols_error.clear();
    } else if (r.error == Msg::symbols_bad_line) {
        d.view.symbols_error = message_fields(r.error, {std::to_string(r.line)});
    } else {
        d.view.symbols_error = message_text(r.error);
    }
    d.view.changed |= DEBUGGER_SHOWN_STOP;
    // The code and the dump are shown again because their labels may have changed; after a failed
    // load only the error is new.
    if (r.ok) {
        debugger_show_code(d, m.cpu);
        debugger_show_dump(d, m.cpu, m.ef9345);
    }
    notify_window(m);
    return r.ok;
}

bool debugger_breakpoint_add(Vg5000& m, const char* line)
{
    Breakpoint b;
    if (!read_breakpoint_line(m, line, b))
        return false;
    m.debugger.breakpoints.items.push_back(std::move(b));
    // Has to follow each change of the items, here and in the three functions below, before a run
    // reads the marks and watched accesses kept beside them.
    breakpoints_changed(m.debugger.breakpoints);
    show_breakpoints(m);
    return true;
}

bool debugger_breakpoint_replace(Vg5000& m, int32_t index, const char* line)
{
    Breakpoint b;
    // The index is tested first, so that a wrong one leaves the error shown untouched; the old
    // breakpoint is replaced only after the new line has been read without error.
    if (!breakpoint_index_ok(m, index) || !read_breakpoint_line(m, line, b))
        return false;
    m.debugger.breakpoints.items[static_cast<size_t>(index)] = std::move(b);
    breakpoints_changed(m.debugger.breakpoints);
    show_breakpoints(m);
    return true;
}

bool debugger_breakpoint_remove(Vg5000& m, int32_t index)
{
    if (!breakpoint_index_ok(m, index))
        return false;
    BreakpointList& list = m.debugger.breakpoints;
    // The breakpoints after this one move down by one: with four in the list, removing index 1
    // makes index 3 become 2. Callers must not keep old indexes.
    list.items.erase(list.items.begin() + index);
    breakpoints_changed(list);
    m.debugger.view.breakpoints_error.clear();
    show_breakpoints(m);
    return true;
}

// Switches a breakpoint without removing it: its place in the list and its line stay, only the
// checks change.
bool debugger_breakpoint_enable(Vg5000& m, int32_t index, bool enabled)
{
    if (!breakpoint_index_ok(m, index))
        return false;
    m.debugger.breakpoints.items[static_cast<size_t>(index)].enabled = enabled;
    breakpoints_changed(m.debugger.breakpoints);
    m.debugger.view.breakpoints_error.clear();
    show_breakpoints(m);
    return true;
}

void debugger_memory_add(Vg5000& m)
{
    std::vector<MemoryView>& views = m.debugger.memory_views;
    // A new view starts as a copy of the last one, so it looks at the same place until told
    // otherwise.
    views.push_back(views.empty() ? MemoryView{} : views.back());
    show_memory(m);
    // Done after show_memory, which makes the new view's entry; the copy must not start with an
    // error.
    m.debugger.view.memory.back().error.clear();
    notify_window(m);
}

bool debugger_memory_remove(Vg5000& m, int32_t index)
{
    std::vector<MemoryView>& views = m.debugger.memory_views;
    // The last view cannot be removed, so at least one remains and debugger_memory_add has one to
    // copy.
    if (!memory_index_ok(m, index) || views.size() < 2)
        return false;
    views.erase(views.begin() + index);
    std::vector<MemoryViewShown>& shown = m.debugger.view.memory;
    // The shown entry goes with its view, because errors are held by position: removing the first
    // of three views without this would show its error on the second.
    if (index < static_cast<int32_t>(shown.size()))
        shown.erase(shown.begin() + index);
    show_memory(m);
    notify_window(m);
    return true;
}

bool debugger_memory_follow(Vg5000& m, int32_t index, const char* text)
{
    if (!memory_index_ok(m, index))
        return false;
    const FieldResult r = memory_view_follow(m.debugger.memory_views[static_cast<size_t>(index)],
                                             text, &m.debugger.symbols);
    return memory_result(m, index, r);
}

// The index only chooses which view shows the error; the bytes go to the address given, wherever
// that view is looking.
bool debugger_memory_edit(Vg5000& m, int32_t index, uint16_t address, const char* bytes)
{
    if (!memory_index_ok(m, index))
        return false;
    const MemoryEditResult edit = memory_edit(m.cpu, address, bytes);
    FieldResult r;
    r.ok = edit.ok;
    r.error = edit.error;
    return memory_result(m, index, r);
}

bool debugger_memory_search(Vg5000& m, int32_t index, const char* bytes, bool forward)
{
    if (!memory_index_ok(m, index))
        return false;
    MemoryView& view = m.debugger.memory_views[static_cast<size_t>(index)];
    const MemoryBytes pattern = memory_bytes_parse(bytes, true);
    FieldResult r;
    r.error = pattern.error;
    if (pattern.ok) {
        // From the byte after the cursor on (or before it), so that a search again finds the
        // next place.
        const std::optional<uint16_t> at =
            memory_search(m.cpu, pattern.bytes, memory_view_cursor(view, m.cpu), forward);
        if (at) {
            char text[8];
            // The place found is written as text and followed like a typed address, so a search
            // moves the view in the same way as debugger_memory_follow. It is a plain number, so
            // no symbols are needed; "0x", four digits and the final zero take 7 of the 8 bytes.
            std::snprintf(text, sizeof text, "0x%04X", *at);
            r = memory_view_follow(view, text, nullptr);
        } else {
            // Starts from an empty error, so that nothing from reading the pattern stays beside
            // the message.
            r.error = FieldError{};
            r.error.message = Msg::memory_not_found;
        }
    }
    return memory_result(m, index, r);
}

bool debugger_trace_start(Vg5000& m, const char* path, const char* count_text)
{
    Debugger& d = m.debugger;
    // Only one trace exists at a time: a running one is ended first, even if the new one is then
    // refused for its count.
    end_trace(m);
    int64_t count = 0;
    const std::string text = count_text != nullptr ? count_text : "";
    // An empty or blank count leaves 0, which means a trace lasting until the run stops.
    if (text.find_first_not_of(" \t") != std::string::npos) {
        char* end = nullptr;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        while (end != nullptr && (*end == ' ' || *end == '\t'))
            ++end;
        // strtoll alone would accept "12 x" or "+12": the first fails because text remains after
        // the blanks, the second by the search for a sign. "12" followed by blanks is accepted.
        if (end == nullptr || *end != '\0' || n < 1 || n > kDebuggerTraceMax ||
            text.find_first_of("+-") != std::string::npos) {
            d.view.trace_error = message_text(Msg::trace_bad_count);
            d.view.changed |= DEBUGGER_SHOWN_STOP;
            notify_window(m);
            return false;
        }
        count = n;
    }
    const bool ok = trace_start(d.trace, path, count, m.cpu, debugger_labels(d),
                                m.machine.cycle_clock, m.machine.irq_count);
    // Read by debugger_run and debugger_stop, which end the trace at a stop only when no count was
    // given.
    d.trace_until_stop = count == 0;
    d.view.trace_error = ok ? std::string() : message_with(MsgWith::trace_cannot_write, path);
    d.view.tracing = ok;
    d.view.changed |= DEBUGGER_SHOWN_STOP;
    notify_window(m);
    return ok;
}

bool debugger_trace_stop(Vg5000& m)
{
    // end_trace returns nothing, so success is read below from the error text it leaves.
    end_trace(m);
    notify_window(m);
    return m.debugger.view.trace_error.empty();
}
