// The debugger's tools over a program assembled with Debian's z80asm and run by the processor
// with the checking bus (WatchingCpu): a write watchpoint on a labelled variable, a conditional
// breakpoint, step over, step out, run to an address, the stopwatch, the PC ring and the trace
// file; and a run with watchpoints ends where a free run does.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug_cpu.h"
#include "debugger/breakpoints.h"
#include "debugger/pc_history.h"
#include "debugger/stepping.h"
#include "debugger/symbols.h"
#include "debugger/trace_writer.h"
#include "debugger/watching_cpu.h"
#include "support/scratch_dir.h"
#include "support/shared_data.h"
#include "text/messages.h"
#include "z80/processor.h"

// The checking bus's processor, compiled here; the machine's ports and traps stay unused (the
// programs here have no IN, OUT or trap).
template int32_t z80_step(WatchingCpu& z);
template int32_t z80_interrupt(WatchingCpu& z, uint16_t vector);

namespace {

constexpr const char* kSource = "        org 0x5000\n"
                                "counter: equ 0x4800\n"
                                "start:  ld sp,0x7000\n"
                                "        ld b,5\n"
                                "loop:   ld a,b\n"
                                "        call store\n"
                                "        djnz loop\n"
                                "done:   halt\n"
                                "store:  ld (counter),a\n"
                                "        call twice\n"
                                "        ret\n"
                                "twice:  add a,a\n"
                                "        ret\n";

// The program assembled and loaded at 0x5000 with its labels, the processor at start.
class DebugRun : public ::testing::Test {
protected:
    DebugCpu c;
    WatchingCpu w;
    BreakpointList list;
    SymbolTable symbols;
    std::vector<std::string> log;
    PcHistory history;
    int64_t clock = 0;

    void SetUp() override
    {
        if (std::system("command -v z80asm >/dev/null 2>&1") != 0) {
            if (running_in_ci())
                FAIL() << "z80asm is missing in CI (scripts/install-deps installs it)";
            GTEST_SKIP() << "z80asm is not installed, test skipped";
        }
        ScratchDir dir;
        ASSERT_TRUE(
            write_file("prog.asm", std::vector<uint8_t>(kSource, kSource + std::strlen(kSource))));
        ASSERT_EQ(std::system("z80asm -i prog.asm -o prog.bin --label=prog.lbl 2>/dev/null"), 0);
        ASSERT_TRUE(symbols_load("prog.lbl", symbols).ok);
        c.place(0x5000, read_file("prog.bin"));
        static_cast<Vg5000Cpu&>(w) = c.z;
        w.list = &list;
        w.PC = address("start");
        w.pending_vector = Z80_NO_VECTOR;
    }

    uint16_t address(const char* label) { return *symbol_address(symbols, label); }

    void set(const char* breakpoints)
    {
        ASSERT_TRUE(breakpoints_read(breakpoints, &symbols, list).ok);
    }

    // One instruction with the debugger's checks after it: the index of a breakpoint that
    // stops (an execute one before the next instruction), or -1.
    int32_t step(uint16_t* started_at = nullptr)
    {
        const uint16_t pc = w.PC;
        if (started_at != nullptr)
            *started_at = pc;
        pc_history_push(history, pc);
        clock += z80_step(w);
        const int32_t hit = breakpoints_check_accesses(list, w.noted, w, pc, &symbols, &log);
        if (hit >= 0)
            return hit;
        return breakpoints_check_execute(list, w, &symbols, &log);
    }

    // Runs until a breakpoint stops or the goal is reached; the cycles run.
    int64_t run(const StepGoal& goal, int32_t* stopped_by = nullptr)
    {
        const int64_t from = clock;
        for (int i = 0; i < 10000; ++i) {
            uint16_t pc = 0;
            const int32_t hit = step(&pc);
            if (stopped_by != nullptr)
                *stopped_by = hit;
            if (hit >= 0 || (goal.kind != StepKind::none && step_goal_reached(goal, w, pc)))
                return clock - from;
        }
        ADD_FAILURE() << "the run did not stop";
        return clock - from;
    }
};

TEST_F(DebugRun, WriteWatchpointStopsAtTheInstructionThatWrites)
{
    set("write counter\nread counter log\n");
    uint16_t writer = 0;
    int32_t hit = -1;
    for (int i = 0; i < 100 && hit < 0; ++i)
        hit = step(&writer);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(symbol_name_at(symbols, writer), "store");
    EXPECT_EQ(Vg5000Cpu::read(w, 0x4800), 5); // the first iteration's A
    EXPECT_EQ(w.PC, address("store") + 3);    // stopped after it
    // The log watchpoint on reads of the same byte says nothing: it is only written.
    EXPECT_TRUE(log.empty());
}

TEST_F(DebugRun, ConditionalBreakpointStopsOnlyWhereItHolds)
{
    set("exec store if B == 3\n");
    int32_t stopped_by = -1;
    run({}, &stopped_by);
    EXPECT_EQ(stopped_by, 0);
    EXPECT_EQ(w.PC, address("store"));
    EXPECT_EQ(w.B, 3);
    EXPECT_EQ(Vg5000Cpu::read(w, 0x4800), 4); // the iteration before wrote its value
    EXPECT_EQ(list.items[0].hits, 1u);
    // The ring holds the way there, last the CALL.
    std::vector<uint16_t> way = pc_history_recent(history);
    EXPECT_EQ(way.front(), address("start"));
    EXPECT_EQ(way.back(), address("loop") + 1);
}

TEST_F(DebugRun, StepOverStepOutAndRunToCursor)
{
    run(run_to_goal(w, address("loop") + 1)); // at the CALL
    ASSERT_EQ(w.PC, address("loop") + 1);
    const StepGoal over = step_over_goal(w);
    EXPECT_EQ(over.kind, StepKind::over);
    // CALL 17, LD (nn),A 13, CALL 17, ADD 4, RET 10, RET 10.
    const int64_t cycles = run(over);
    EXPECT_EQ(w.PC, address("loop") + 4);
    EXPECT_EQ(w.SP, 0x7000);
    EXPECT_EQ(cycles, 71);
    text_language = 1;
    EXPECT_EQ(stopwatch_text(cycles, 4000), "71 cycles, 17.8 µs");
    text_language = 0;
    EXPECT_EQ(stopwatch_text(cycles, 4000), "71 cycles, 17,8 µs");

    // Stepping over DJNZ runs the loop's remaining iterations, to the instruction after it.
    const StepGoal djnz = step_over_goal(w);
    EXPECT_EQ(djnz.address, address("done"));
    run(djnz);
    EXPECT_EQ(w.PC, address("done"));
    EXPECT_EQ(w.B, 0);

    // Into store, then out of it past the routine it calls: back after the CALL.
    w.PC = address("loop");
    w.B = 1;
    run(run_to_goal(w, address("store")));
    ASSERT_EQ(w.PC, address("store"));
    run(step_out_goal(w));
    EXPECT_EQ(w.PC, address("loop") + 4);
    EXPECT_EQ(w.SP, 0x7000);
    // An instruction step over does not cover (LD (nn),A) is one step.
    w.PC = address("store");
    EXPECT_EQ(step_over_goal(w).kind, StepKind::none);
}

TEST_F(DebugRun, TraceLinesAreTheInstructionsRun)
{
    ScratchDir dir;
    ASSERT_TRUE(write_file("run.trace", {'o', 'l', 'd', '\n'}));
    TraceWriter trace;
    ASSERT_TRUE(trace_start(trace, "run.trace", 6, w, &symbols, clock, 0));
    int steps = 0;
    for (bool more = true; more && steps < 100; ++steps) {
        step();
        more = trace_step(trace, w, &symbols, clock, 0);
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(read_text("run.trace"), "old\n"); // the earlier file stays until the end
    ASSERT_TRUE(trace_stop(trace));
    const std::string expected =
        "5000  31 00 70     LD SP,7000h            AF=0000 BC=0000 DE=0000 HL=0000 IX=0000 "
        "IY=0000 SP=0000  10\n"
        "5003  06 05        LD B,05h               AF=0000 BC=0000 DE=0000 HL=0000 IX=0000 "
        "IY=0000 SP=7000  7\n"
        "5005  78           LD A,B                 AF=0000 BC=0500 DE=0000 HL=0000 IX=0000 "
        "IY=0000 SP=7000  4\n"
        "5006  CD 0C 50     CALL store             AF=0500 BC=0500 DE=0000 HL=0000 IX=0000 "
        "IY=0000 SP=7000  17\n"
        "500C  32 00 48     LD (counter),A         AF=0500 BC=0500 DE=0000 HL=0000 IX=0000 "
        "IY=0000 SP=6FFE  13\n"
        "500F  CD 13 50     CALL twice             AF=0500 BC=0500 DE=0000 HL=0000 IX=0000 "
        "IY=0000 SP=6FFE  17\n";
    EXPECT_EQ(read_text("run.trace"), expected);
    // A trace that cannot be created is refused.
    TraceWriter none;
    EXPECT_FALSE(trace_start(none, "no-such-dir/run.trace", 1, w, &symbols, clock, 0));
}

TEST_F(DebugRun, WatchpointsLeaveTheTrajectoryAlone)
{
    // The same 200 instructions with log watchpoints on every kind, and with none.
    DebugCpu free_run;
    free_run.place(0x5000, std::vector<uint8_t>(c.m->ram + 0x1000, c.m->ram + 0x1020));
    WatchingCpu plain;
    BreakpointList empty;
    static_cast<Vg5000Cpu&>(plain) = free_run.z;
    plain.list = &empty;
    plain.PC = address("start");
    plain.pending_vector = Z80_NO_VECTOR;
    set("access 0x4000..0x7FFF log\nexec 0x5000..0x5FFF log\nport 0..0xFF log\n");
    for (int i = 0; i < 200; ++i) {
        step();
        z80_step(plain);
    }
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(
        std::memcmp(static_cast<Z80Cpu*>(&w), static_cast<Z80Cpu*>(&plain), Z80_SNAPSHOT_BYTES), 0);
    EXPECT_EQ(std::memcmp(c.m->ram, free_run.m->ram, sizeof c.m->ram), 0);
}

// Told only after each run of one instruction, as the machine's watch is, the trace still
// shows the instruction an EI takes with it and an interrupt taken in between.
TEST(DebugTrace, EiAndInterruptsShowAsTheyRan)
{
    ScratchDir dir;
    DebugCpu c;
    c.place(0x6000, {0xED, 0x56, 0xFB, 0x00, 0x00}); // IM 1 / EI / NOP / NOP
    BreakpointList none;
    WatchingCpu w;
    static_cast<Vg5000Cpu&>(w) = c.z;
    w.list = &none;
    w.PC = 0x6000;
    w.SP = 0x7000;
    w.pending_vector = Z80_NO_VECTOR;
    TraceWriter trace;
    int64_t clock = 0;
    uint32_t irqs = 0;
    ASSERT_TRUE(trace_start(trace, "t.trace", 0, w, nullptr, clock, irqs));
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            z80_interrupt(w, 0xFF); // between two runs, as the scheduler requests it
            ++irqs;
        }
        clock += 1 - z80_execute(w, 1);
        ASSERT_TRUE(trace_step(trace, w, nullptr, clock, irqs));
    }
    ASSERT_TRUE(trace_stop(trace));
    const std::string r = "AF=0000 BC=0000 DE=0000 HL=0000 IX=0000 IY=0000 SP=";
    EXPECT_EQ(read_text("t.trace"),
              "6000  ED 56        IM 1                   " + r + "7000  8\n" +
                  "6002  FB           EI                     " + r + "7000  4\n" +
                  "6003  00           NOP                    " + r + "7000  4\n" + "INT -> 0038\n" +
                  "0038  00           NOP                    " + r + "6FFE  4\n");
}

} // namespace
