// What the debugger's views show of a small program in RAM: disassembly with labels, the trace
// line, the call stack, the ring of last addresses, and the memory view (rows, changed bytes,
// edits, searches).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug_cpu.h"
#include "debugger/call_stack.h"
#include "debugger/labelled_disassembly.h"
#include "debugger/memory_view.h"
#include "debugger/pc_history.h"
#include "debugger/symbols.h"
#include "debugger/trace_line.h"

namespace {

// start: LD A,3 / loop: CALL sub1 / DEC A / JR NZ,loop / RET / sub1: LD (counter),A / RET
const std::vector<uint8_t> kProgram = {0x3E, 0x03, 0xCD, 0x09, 0x50, 0x3D, 0x20,
                                       0xFA, 0xC9, 0x32, 0x00, 0x48, 0xC9};

SymbolTable labels()
{
    SymbolTable t;
    EXPECT_TRUE(symbols_parse("counter: equ $4800\nstart: equ $5000\nloop: equ $5002\n"
                              "sub1: equ $5009\n",
                              t)
                    .ok);
    return t;
}

TEST(DebugViews, DisassemblyNamesLabelsAndJumpTargets)
{
    DebugCpu c;
    c.place(0x5000, kProgram);
    c.place(0x6000, {0x10, 0xFE, 0x21, 0x03, 0x50, 0x01, 0x34, 0x12, 0xDD, 0x36, 0x05, 0x3E});
    const SymbolTable symbols = labels();
    struct Case {
        uint16_t address;
        const char* with_labels;
        const char* without;
        int32_t length;
    };
    const Case cases[] = {
        {0x5000, "LD A,03h", "LD A,03h", 2},
        {0x5002, "CALL sub1", "CALL 5009h", 3},
        {0x5006, "JR NZ,loop", "JR NZ,5002h", 2},
        {0x5009, "LD (counter),A", "LD (4800h),A", 3},
        {0x6000, "DJNZ 6000h", "DJNZ 6000h", 2},
        {0x6002, "LD HL,5003h", "LD HL,5003h", 3}, // only a label's own address is named
        {0x6005, "LD BC,1234h", "LD BC,1234h", 3},
        {0x6008, "LD (IX+05h),3Eh", "LD (IX+05h),3Eh", 4},
    };
    for (const Case& k : cases) {
        int32_t length = 0;
        EXPECT_EQ(labelled_disassembly(c.z, k.address, &symbols, &length), k.with_labels);
        EXPECT_EQ(length, k.length) << k.with_labels;
        EXPECT_EQ(labelled_disassembly(c.z, k.address, nullptr, nullptr), k.without);
    }
}

TEST(DebugViews, TraceLineHoldsAddressBytesTextRegistersAndCycles)
{
    DebugCpu c;
    c.place(0x5000, kProgram);
    const SymbolTable symbols = labels();
    c.z.PC = 0x5002;
    c.z.AF = 0x0344;
    c.z.SP = 0xEFFE;
    c.z.IX = 0xABCD;
    std::string line = trace_line(c.z, &symbols);
    trace_line_cycles(line, 17);
    EXPECT_EQ(line, "5002  CD 09 50     CALL sub1              AF=0344 BC=0000 DE=0000 HL=0000 "
                    "IX=ABCD IY=0000 SP=EFFE  17");
    c.z.PC = 0x5005;
    EXPECT_EQ(trace_line(c.z, nullptr).substr(0, 25), "5005  3D           DEC A ");
}

TEST(DebugViews, CallStackKeepsTheWordsThatFollowACallOrRestart)
{
    DebugCpu c;
    c.place(0x5000, kProgram);
    c.place(0x5100, {0xDC, 0x09, 0x50, 0xD7}); // CALL C,sub1 / RST 10h
    const SymbolTable symbols = labels();
    c.z.SP = 0xEFF8;
    // From SP up: return after CALL sub1 (5005), a pushed value, after RST 10h (5104), after
    // CALL C,sub1 (5103), then the very top of memory.
    c.place(0xEFF8, {0x05, 0x50, 0x34, 0x12, 0x04, 0x51, 0x03, 0x51});
    c.place(0xFFFE, {0x05, 0x50});
    std::vector<CallFrame> frames = call_stack(c.z, 0x8000);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(call_frame_text(frames[0], &symbols), "EFF8  5005 loop+3  <- CALL sub1 at 5002");
    EXPECT_EQ(call_frame_text(frames[1], &symbols), "EFFC  5104 sub1+251  <- RST 10h at 5103");
    EXPECT_EQ(call_frame_text(frames[2], nullptr), "EFFE  5103  <- CALL 5009h at 5100");
    EXPECT_EQ(frames[3].stack_address, 0xFFFE);
    EXPECT_EQ(call_stack(c.z, 2).size(), 1u); // only the words asked for
}

TEST(DebugViews, PcRingKeepsTheLast256InOrder)
{
    PcHistory h;
    EXPECT_TRUE(pc_history_recent(h).empty());
    for (int i = 0; i < 3; ++i)
        pc_history_push(h, static_cast<uint16_t>(i));
    EXPECT_EQ(pc_history_recent(h), (std::vector<uint16_t>{0, 1, 2}));
    for (int i = 3; i < 1000; ++i)
        pc_history_push(h, static_cast<uint16_t>(i));
    std::vector<uint16_t> last = pc_history_recent(h);
    ASSERT_EQ(last.size(), kPcHistorySize);
    EXPECT_EQ(last.front(), 1000 - kPcHistorySize);
    EXPECT_EQ(last.back(), 999);
}

TEST(DebugViews, MemoryViewFollowsMarksChangesAndEdits)
{
    DebugCpu c;
    const SymbolTable symbols = labels();
    c.place(0x4800, {'H', 'i', 0x00, 0x7F});
    MemoryView view;
    view.rows = 2;
    EXPECT_FALSE(memory_view_follow(view, "HL +", &symbols).ok);
    EXPECT_EQ(view.follow_text, "0"); // a refused text changes nothing
    ASSERT_TRUE(memory_view_follow(view, "HL", &symbols).ok);
    c.z.HL = 0x4803;
    MemorySnapshot snapshot;
    memory_snapshot_take(snapshot, c.z);
    EXPECT_EQ(memory_view_cursor(view, c.z), 0x4803);
    c.place(0x4801, {'o'});
    c.place(0x481F, {0x41});
    std::vector<MemoryRow> rows = memory_view_rows(view, c.z, &snapshot);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].address, 0x4800);
    EXPECT_EQ(rows[0].text,
              "4800  48 6F 00 7F 00 00 00 00 00 00 00 00 00 00 00 00  Ho..............");
    EXPECT_EQ(rows[0].changed, 0x0002);
    EXPECT_EQ(rows[1].changed, 0x8000);
    // The view follows the register to the next stop.
    c.z.HL = 0xFFF5;
    rows = memory_view_rows(view, c.z, nullptr);
    EXPECT_EQ(rows[0].address, 0xFFF0);
    EXPECT_EQ(rows[1].address, 0x0000); // wraps
    EXPECT_EQ(rows[1].changed, 0);

    // Edits: RAM takes them, ROM keeps its bytes; bad text writes nothing.
    MemoryEditResult e = memory_edit(c.z, 0x3FFF, "12 34,5");
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.written, 2);
    EXPECT_EQ(Vg5000Cpu::read(c.z, 0x3FFF), 0x00);
    EXPECT_EQ(Vg5000Cpu::read(c.z, 0x4000), 0x34);
    EXPECT_EQ(Vg5000Cpu::read(c.z, 0x4001), 0x05);
    EXPECT_EQ(memory_edit(c.z, 0x4000, "\"OK\"").written, 2);
    EXPECT_EQ(Vg5000Cpu::read(c.z, 0x4001), 'K');
    for (const char* bad : {"", "123", "12 XY", "\"open", "\"\"", "?? 12"}) {
        MemoryEditResult r = memory_edit(c.z, 0x4000, bad);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.error.message, Msg::memory_bad_bytes) << bad;
    }
    EXPECT_EQ(Vg5000Cpu::read(c.z, 0x4000), 'O');
}

TEST(DebugViews, SearchFindsBytesAndTextGoingRoundMemory)
{
    DebugCpu c;
    c.place(0x5000, kProgram);
    c.place(0x6000, {'S', 'C', 'O', 'R', 'E'});
    c.place(0xFFFE, {0xCD, 0x09});
    struct Case {
        const char* pattern;
        uint16_t from;
        bool forward;
        std::optional<uint16_t> found;
    };
    const Case cases[] = {
        {"CD 09 50", 0x0000, true, 0x5002},
        {"CD ?? 50", 0x5002, true, 0x5002}, // from itself last: once round
        {"3d,20", 0x4000, true, 0x5005},
        {"\"SCORE\"", 0x7000, true, 0x6000}, // round past the top
        {"\"SCORE\"", 0x7000, false, 0x6000},
        {"C9", 0x500C, false, 0x5008},
        {"CD 09 50 3D", 0xFFF0, true, 0x5002}, // the bytes at FFFE do not wrap to 0000
        {"\"SCORF\"", 0x0000, true, std::nullopt},
    };
    for (const Case& k : cases) {
        MemoryBytes p = memory_bytes_parse(k.pattern, true);
        ASSERT_TRUE(p.ok) << k.pattern;
        EXPECT_EQ(memory_search(c.z, p.bytes, k.from, k.forward), k.found) << k.pattern;
    }
}

} // namespace
