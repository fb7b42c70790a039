// The debugger's checked runs on the real machine: a program assembled with Debian's z80asm,
// made into a K7 and loaded by the ROM's CLOAD, its labels read from the assembler's file; a
// write watchpoint, a conditional breakpoint, step over, step out and the stopwatch, seen
// through the view model; and a run stopped and resumed by watchpoints ends as a free run does.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/debugger.h"
#include "debugger/symbols.h"
#include "devices/key_sim.h"
#include "support/basic_boot.h"
#include "support/k7_recording.h"
#include "support/scratch_dir.h"
#include "system/debugger_commands.h"
#include "system/key_sim_steps.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

constexpr const char* kSource = "        org 0x6000\n"
                                "start:  di\n"
                                "        ld b,5\n"
                                "loop:   ld a,b\n"
                                "        call store\n"
                                "        djnz loop\n"
                                "done:   jr done\n"
                                "store:  ld (counter),a\n"
                                "        call twice\n"
                                "back:   ret\n"
                                "twice:  add a,a\n"
                                "        ret\n"
                                "counter: defb 0\n";

// BASIC booted, the program loaded from its K7 by CLOAD, its labels read, the debugger open.
class DebuggerK7 : public ::testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override
    {
        if (std::system("command -v z80asm >/dev/null 2>&1") != 0) {
            if (running_in_ci())
                FAIL() << "z80asm is missing in CI (scripts/install-deps installs it)";
            GTEST_SKIP() << "z80asm is not installed, test skipped";
        }
        TARVIK_LOAD_BASIC_ROM();
        ASSERT_TRUE(
            write_file("prog.asm", std::vector<uint8_t>(kSource, kSource + std::strlen(kSource))));
        ASSERT_EQ(std::system("z80asm -i prog.asm -o prog.bin --label=prog.lbl 2>/dev/null"), 0);
        const std::vector<uint8_t> code = read_file("prog.bin");
        ASSERT_TRUE(write_file("prog.k7", k7_test::k7_recording('M', "PROG", 0x6000, code)));
        debugger_close(vg5000, "0", "0", "0");
        vg5000.debugger.breakpoints = BreakpointList{};
        vg5000.debugger.symbols = SymbolTable{};
        // The standard machine whatever an earlier test chose (the stopwatch's times are at
        // 4 MHz).
        vg5000.config = kMachineConfigDefaults;
        machine_select_ram(vg5000.machine, vg5000.cpu, vg5000.config);
        boot_basic();
        ASSERT_TRUE(tape_load_path(vg5000, "prog.k7"));
        const std::string line = "CLOAD\r";
        key_sim_from_text(vg5000.key_sim, vg5000.run_state,
                          reinterpret_cast<const uint8_t*>(line.data()),
                          static_cast<int32_t>(line.size()));
        for (int steps = 0;
             vg5000.run_state.key_sim_state == KeySimState::text_left && steps < 1000; steps++)
            key_sim_step(vg5000);
        run_emulated_ms(3000);
        for (size_t i = 0; i < code.size(); ++i)
            ASSERT_EQ(mem_read(vg5000.cpu, static_cast<uint16_t>(0x6000 + i)), code[i]) << i;
        ASSERT_EQ(debugger_open(vg5000), 1);
        ASSERT_TRUE(debugger_load_symbols(vg5000, "prog.lbl"));
        vg5000.cpu.PC = at("start");
    }
    void TearDown() override
    {
        debugger_close(vg5000, "0", "0", "0");
        vg5000.debugger.breakpoints = BreakpointList{};
        vg5000.debugger.symbols = SymbolTable{};
        tape_unload(vg5000);
    }

    static uint16_t at(const char* label)
    {
        return *symbol_address(vg5000.debugger.symbols, label);
    }

    // Runs the run started until it stops (within a second of emulated time).
    static void run_to_stop()
    {
        debugger_run(vg5000, 4000000);
        ASSERT_FALSE(vg5000.debugger.checked_run) << "the run did not stop";
    }
};

TEST_F(DebuggerK7, WatchpointAndConditionStopWhereTheyHold)
{
    const DebuggerView& v = vg5000.debugger.view;
    ASSERT_TRUE(debugger_set_breakpoints(vg5000, "write counter\nexec loop if B == 2\n"));
    // The first write of the counter: stopped after the instruction at store, labelled.
    debugger_continue(vg5000);
    run_to_stop();
    EXPECT_EQ(vg5000.cpu.PC, at("store") + 3);
    EXPECT_NE(v.stop.find("write 0x"), std::string::npos) << v.stop;
    ASSERT_FALSE(v.history.empty());
    EXPECT_EQ(v.history.back().rfind("6", 0), 0u) << v.history.back();
    EXPECT_NE(v.history.back().find("store  LD (counter),A"), std::string::npos)
        << v.history.back();
    EXPECT_EQ(mem_read(vg5000.cpu, at("counter")), 5);
    // Off with the watchpoint; the condition holds on the fourth pass only.
    ASSERT_TRUE(debugger_set_breakpoints(vg5000, "write counter off\nexec loop if B == 2\n"));
    debugger_continue(vg5000);
    run_to_stop();
    EXPECT_EQ(vg5000.cpu.PC, at("loop"));
    EXPECT_EQ(vg5000.cpu.B, 2);
    EXPECT_EQ(mem_read(vg5000.cpu, at("counter")), 3);
    EXPECT_NE(v.stop.find("if B == 2"), std::string::npos) << v.stop;
    // It does not hold again: the run goes on to the cursor.
    ASSERT_TRUE(debugger_run_to(vg5000, "done"));
    run_to_stop();
    EXPECT_EQ(vg5000.cpu.PC, at("done"));
    EXPECT_EQ(vg5000.debugger.breakpoints.items[1].hits, 1u);
    // The stop shows the whole ring of the last instructions run, the latest last.
    EXPECT_EQ(v.history.size(), std::min<uint64_t>(kPcHistorySize, vg5000.debugger.history.count));
    EXPECT_GT(v.history.size(), 40u);
    // A label that does not exist is refused next to the field, nothing runs.
    EXPECT_FALSE(debugger_run_to(vg5000, "nowhere"));
    EXPECT_FALSE(v.run_to_error.empty());
    EXPECT_FALSE(vg5000.debugger.timer_running);
}

TEST_F(DebuggerK7, StepOverAndOutStopAfterTheRoutineWithItsCycles)
{
    const DebuggerView& v = vg5000.debugger.view;
    debugger_step_into(vg5000); // DI
    debugger_step_into(vg5000); // LD B,5
    debugger_step_into(vg5000); // LD A,B
    ASSERT_EQ(vg5000.cpu.PC, at("loop") + 1);
    EXPECT_EQ(v.stopwatch.rfind("4 cycles", 0), 0u) << v.stopwatch;
    // CALL store (17) + LD (nn),A (13) + CALL twice (17) + ADD A,A (4) + RET (10) + RET (10).
    debugger_step_over(vg5000);
    run_to_stop();
    EXPECT_EQ(vg5000.cpu.PC, at("loop") + 4);
    EXPECT_EQ(v.stopwatch.rfind("71 cycles, 17", 0), 0u) << v.stopwatch;
    // Into the next CALL store and CALL twice, then out of twice: back in store, its caller.
    debugger_step_into(vg5000); // DJNZ
    debugger_step_into(vg5000); // LD A,B
    debugger_step_into(vg5000); // CALL store
    debugger_step_into(vg5000); // LD (counter),A
    debugger_step_into(vg5000); // CALL twice
    ASSERT_EQ(vg5000.cpu.PC, at("twice"));
    ASSERT_FALSE(v.call_stack.empty());
    EXPECT_NE(v.call_stack[0].find("back"), std::string::npos) << v.call_stack[0];
    debugger_step_out(vg5000);
    run_to_stop();
    EXPECT_EQ(vg5000.cpu.PC, at("back"));
    EXPECT_EQ(v.stopwatch.rfind("14 cycles", 0), 0u) << v.stopwatch;
}

// What the window adds over the commands: a trace to a file of the steps (the count's end, and
// the stop's end for an empty count), a memory view following a label with the byte the
// step wrote marked, the listing with labels, and the list edited a line at a time.
TEST_F(DebuggerK7, TraceMemoryViewsListingAndListLines)
{
    const DebuggerView& v = vg5000.debugger.view;
    debugger_show_code(vg5000.debugger, vg5000.cpu);
    EXPECT_EQ(v.code[0].rfind("6000  start:", 0), 0u) << v.code[0];
    EXPECT_NE(v.code[5].find("CALL   \tstore"), std::string::npos) << v.code[5];

    ASSERT_TRUE(debugger_memory_follow(vg5000, 0, "counter"));
    EXPECT_FALSE(debugger_memory_follow(vg5000, 0, "nowhere"));
    EXPECT_FALSE(v.memory[0].error.empty());
    EXPECT_EQ(v.memory[0].cursor, at("counter")) << "a refused text changes nothing";

    EXPECT_FALSE(debugger_trace_start(vg5000, "steps.trace", "0"));
    EXPECT_FALSE(v.trace_error.empty());
    ASSERT_TRUE(debugger_trace_start(vg5000, "steps.trace", "4"));
    for (int i = 0; i < 4; ++i)
        debugger_step_into(vg5000); // DI, LD B,5, LD A,B, CALL store: the count's end
    EXPECT_FALSE(v.tracing);
    const std::string trace = read_text("steps.trace");
    const char* const ran[] = {"6000  F3", "6001  06 05", "6003  78", "6004  CD"};
    size_t at_line = 0;
    for (const char* start : ran) {
        EXPECT_EQ(trace.compare(at_line, std::strlen(start), start), 0) << trace;
        at_line = trace.find('\n', at_line) + 1;
    }
    EXPECT_EQ(at_line, trace.size()) << trace;

    // LD (counter),A writes 5: marked in the view after the step, and only that byte.
    ASSERT_TRUE(debugger_trace_start(vg5000, "store.trace", ""));
    debugger_step_into(vg5000);
    EXPECT_FALSE(v.tracing) << "an empty count ends at the stop";
    EXPECT_EQ(read_text("store.trace").rfind("600B  32", 0), 0u);
    const size_t column = at("counter") & 0xF;
    ASSERT_FALSE(v.memory[0].rows.empty());
    EXPECT_EQ(v.memory[0].rows[0].changed, 1u << column);
    EXPECT_EQ(v.memory[0].rows[0].bytes[column], 5);

    // The list a line at a time; a refused line changes nothing and says why.
    ASSERT_TRUE(debugger_breakpoint_add(vg5000, "exec done"));
    EXPECT_FALSE(debugger_breakpoint_add(vg5000, "exec done if A =="));
    EXPECT_FALSE(v.breakpoints_error.empty());
    ASSERT_TRUE(debugger_breakpoint_replace(vg5000, 0, "write counter count 2"));
    ASSERT_EQ(v.breakpoints.size(), 1u);
    EXPECT_EQ(v.breakpoints[0], breakpoint_line(vg5000.debugger.breakpoints.items[0]));
    EXPECT_TRUE(v.breakpoints_error.empty());
    ASSERT_TRUE(debugger_breakpoint_enable(vg5000, 0, false));
    EXPECT_NE(v.breakpoints[0].find("off"), std::string::npos) << v.breakpoints[0];
    EXPECT_FALSE(debugger_breakpoint_remove(vg5000, 1));
    ASSERT_TRUE(debugger_breakpoint_remove(vg5000, 0));
    EXPECT_TRUE(v.breakpoints.empty());
}

// The machine's state after a run: processor, RAM, the scheduler's counters, the video chip.
struct RunEnd {
    Z80Cpu cpu;
    std::vector<uint8_t> ram;
    int64_t clock;
    int32_t irq_count, line_number, line_cycles;
    std::vector<uint8_t> vram;
};

// A hard reset with the scheduler's counters (which a reset leaves running) at zero.
void reset_from_zero()
{
    hard_reset(vg5000);
    Machine& m = vg5000.machine;
    m.irq_cycles = m.line_cycles = m.line_number = m.blink_cycles = 0;
    m.blink_phase = false;
    m.cycle_clock = 0;
    m.irq_count = 0;
}

RunEnd run_end()
{
    RunEnd e{};
    e.cpu = vg5000.cpu;
    for (int32_t a = 0x4000; a < 0x8000; ++a)
        e.ram.push_back(mem_read(vg5000.cpu, static_cast<uint16_t>(a)));
    e.clock = vg5000.machine.cycle_clock;
    e.irq_count = vg5000.machine.irq_count;
    e.line_number = vg5000.machine.line_number;
    e.line_cycles = vg5000.machine.line_cycles;
    e.vram.assign(std::begin(vg5000.ef9345.vram), std::end(vg5000.ef9345.vram));
    return e;
}

// From a hard reset, two seconds of the ROM's start: freely, then stopped by watchpoints (on
// the screen's cursor variables, a port, a conditional breakpoint) hundreds of times and
// resumed each time.
TEST(DebuggerRun, WatchpointsLeaveTheMachinesCourseAsItWas)
{
    TARVIK_LOAD_BASIC_ROM();
    debugger_close(vg5000, "0", "0", "0");
    vg5000.debugger.breakpoints = BreakpointList{};
    vg5000.config.rom_version = 1;
    constexpr int64_t kChunks = 8000000 / kDebuggerRunChunk;
    reset_from_zero();
    for (int64_t i = 0; i < kChunks; ++i)
        run_cycles(vg5000, kDebuggerRunChunk);
    const RunEnd free_run = run_end();

    reset_from_zero();
    ASSERT_EQ(debugger_open(vg5000), 1);
    ASSERT_TRUE(debugger_set_breakpoints(
        vg5000, "write 0x4800..0x4FFF\nout 0x8F log\nexec 0x0038 count 3 if (HL) != 0\n"));
    // A trace across the runs and their stops, which leaves the course alone too.
    ScratchDir dir;
    ASSERT_TRUE(debugger_trace_start(vg5000, "course.trace", "20000"));
    int64_t total = 0;
    int32_t stops = 0;
    while (total < kChunks * kDebuggerRunChunk) {
        debugger_continue(vg5000);
        total += debugger_run(vg5000, kChunks * kDebuggerRunChunk - total);
        stops += !vg5000.debugger.checked_run;
    }
    debugger_stop(vg5000);
    EXPECT_GT(stops, 100);
    EXPECT_FALSE(vg5000.debugger.view.tracing);
    const std::string trace = read_text("course.trace");
    int64_t instructions = 0;
    for (size_t at = 0; at < trace.size(); at = trace.find('\n', at) + 1)
        instructions += trace.compare(at, 4, "INT ") != 0;
    EXPECT_EQ(instructions, 20000);
    EXPECT_FALSE(vg5000.debugger.log.empty());
    const RunEnd checked = run_end();
    debugger_close(vg5000, "0", "0", "0");
    vg5000.debugger.breakpoints = BreakpointList{};
    EXPECT_EQ(std::memcmp(&checked.cpu, &free_run.cpu, Z80_SNAPSHOT_BYTES), 0);
    EXPECT_EQ(checked.cpu.PC, free_run.cpu.PC);
    EXPECT_EQ(checked.ram, free_run.ram);
    EXPECT_EQ(checked.clock, free_run.clock);
    EXPECT_EQ(checked.irq_count, free_run.irq_count);
    EXPECT_EQ(checked.line_number, free_run.line_number);
    EXPECT_EQ(checked.line_cycles, free_run.line_cycles);
    EXPECT_EQ(checked.vram, free_run.vram);
}

} // namespace
