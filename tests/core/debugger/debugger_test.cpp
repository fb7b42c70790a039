// Debugger logic without its window: line formats, field reading, the clipboard text, and the
// operations run against small programs placed in RAM.
#include "machine/front_end.h"

#include "debugger/clipboard.h"
#include "debugger/debugger.h"
#include "debugger/fields.h"
#include "debugger/listing.h"
#include "system/debugger_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

// The front end's callbacks are plain functions, so their counts live at namespace scope. SetUp
// zeroes them, and a test that cares about one event compares against a value it took just before.
int refresh_calls;
int present_calls;

void count_refresh(void*, FrontEndView view)
{
    // The same callback serves the other views too. Without this test their refreshes would be
    // counted as the debugger window's.
    if (view == FrontEndView::debugger_window)
        ++refresh_calls;
}

void count_present(void*)
{
    ++present_calls;
}

// Counts the presentations and the debugger window's refreshes.
const FrontEnd kCountingFrontEnd = {
    nullptr,
    count_present,
    kSilentFrontEnd.status_update,
    kSilentFrontEnd.post_warning,
    count_refresh,
    kSilentFrontEnd.ask_user,
    kSilentFrontEnd.post_notice,
};

// A machine with 48 KB of RAM, a ROM of known bytes, interrupts off, the debugger closed.
class DebuggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Put in place before the machine is set up, so whatever the debugger presents or
        // refreshes during a test is counted.
        front_end = &kCountingFrontEnd;
        refresh_calls = 0;
        present_calls = 0;
        std::memset(machine.ram, 0, sizeof machine.ram);
        std::memset(machine.ports, 0, sizeof machine.ports);
        machine.irq_cycles = machine.line_cycles = machine.line_number = machine.blink_cycles = 0;
        // The low byte of i * 7 gives 00 07 0e 15 from address 0. The tests that read across
        // 0xFFFF into the ROM expect exactly these bytes.
        for (int i = 0; i < kRomSize; ++i)
            machine.rom_images[1][i] = static_cast<uint8_t>(i * 7);
        machine.rom = machine.rom_images[1];
        machine.ram_top = 0xFFFF;
        // Comes after the ROM pointer and ram_top are set, since the map is made from them. A test
        // that changes ram_top has to map again.
        machine_map_memory(machine, cpu);
        machine.irq_period = 80000;
        machine.line_period = 2580;
        machine.blink_period = 2000000;
        // The cast limits the clearing to the Z80Cpu part of cpu. SP and pending_vector are set
        // after it, as it would wipe them.
        std::memset(static_cast<Z80Cpu*>(&cpu), 0, sizeof(Z80Cpu)); // the bus stays connected
        cpu.SP = 0xF000;
        cpu.pending_vector = Z80_NO_VECTOR;
        run_state = {};
        ef9345_init(ef9345, ef9345_charsets, render_tracking);
        debugger.breakpoint = 0;
        debugger.dump_address = 0;
        debugger.load_address = 0x4000;
        debugger.fill_byte = 0xFF;
    }

    void TearDown() override
    {
        // Also runs for tests that never opened the debugger or have already closed it. The texts
        // give the dump address, load address and fill byte the same values as SetUp. The silent
        // front end returns only afterwards, so closing still reaches the counting one.
        debugger_close(vg5000, "0", "4000", "ff");
        front_end = &kSilentFrontEnd;
    }

    static void place(uint16_t address, const std::vector<uint8_t>& bytes)
    {
        // The cast makes the address go from 0xFFFF round to 0x0000. The bytes go through
        // mem_write, so the memory map decides where they land.
        for (size_t i = 0; i < bytes.size(); ++i)
            mem_write(cpu, static_cast<uint16_t>(address + i), bytes[i]);
    }

    static void open_at(uint16_t pc)
    {
        // PC is set first because opening fills the view from the registers. A failed ASSERT here
        // leaves only this helper, and the calling test carries on.
        cpu.PC = pc;
        ASSERT_EQ(debugger_open(vg5000), 1);
    }
};

TEST(DebuggerLines, DumpLine)
{
    // The values sit on the edges of what is shown as text: 0x20 to 0x7F appear as themselves,
    // while 0x1F, 0x80 and 0xFF become dots. 0x7F counts as text, hence the \x7f in the expected
    // line.
    const uint8_t bytes[16] = {0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0xFF, 0x00,
                               0x30, 0x31, 0x32, 0x61, 0x7A, 0x0A, 0x09, 0xA0};
    EXPECT_EQ(debugger_dump_line(0xABCD, bytes),
              "abcd\t1f\t20\t41\t7e\t7f\t80\tff\t00\t30\t31\t32\t61\t7a\t0a\t09\ta0\t  "
              ". A~\x7f...012az...");
}

TEST_F(DebuggerTest, DisassemblyLines)
{
    struct Case {
        uint16_t address;
        std::vector<uint8_t> bytes;
        // The bytes are padded to nine columns and the mnemonic to seven, each followed by a tab.
        // A displacement is shown signed: 0xFB in the BIT case is -5, so the text says (IY-05H).
        const char* line;
        int32_t length;
    };
    // clang-format off
    const Case cases[] = {
        {0x5000, {0xCD, 0x03, 0x50}, "5000  CD0350   \tCALL   \t5003H", 3},
        {0x5010, {0x00}, "5010  00       \tNOP    \t", 1},
        {0x5020, {0xDD, 0x36, 0x05, 0x3E}, "5020  DD36053E \tLD     \t(IX+05H),3EH", 4},
        {0x5030, {0x08}, "5030  08       \tEX     \tAF,AF'", 1},
        {0x5040, {0xFD, 0xCB, 0xFB, 0x46}, "5040  FDCBFB46 \tBIT    \t0,(IY-05H)", 4},
        // Undocumented instructions carry a mark.
        {0x5050, {0xDD, 0xCB, 0x12, 0x00}, "5050  DDCB1200 \tLD     \tB,RLC (IX+12H)\t; UNDOCUMENTED", 4},
        {0x5060, {0xED, 0x70}, "5060  ED70     \tIN     \tF,(C)\t; UNDOCUMENTED", 2},
        {0x5070, {0xDD, 0xDD}, "5070  DD       \tPFX_DD \t\t; UNDOCUMENTED", 1},
        // The bytes wrap from 0xFFFF to the ROM at 0x0000 (0x00, 0x07 there).
        {0xFFFF, {0x01}, "FFFF  010007   \tLD     \tBC,0700H", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        place(c.address, c.bytes);
        int32_t length = 0;
        EXPECT_EQ(debugger_disassembly_line(cpu, c.address, &length), c.line);
        EXPECT_EQ(length, c.length) << c.line;
    }
}

TEST(DebuggerFields, ReadAsHexadecimal)
{
    struct Case {
        const char* text;
        // Signed, so "-1" gives -1, while "ffFF" stays 0xFFFF.
        int32_t field;   // debugger_read_field(text, 4)
        // The same four characters cut to 16 bits: -1 becomes 0xFFFF.
        int32_t address; // debugger_read_address(text)
        // Only two characters are read and the value is cut to 8 bits. "5003" gives 0x50, not
        // 0x03, and "+1f" gives 1 because the sign uses up one of the two.
        int32_t byte;    // debugger_read_byte(text)
    };
    // clang-format off
    const Case cases[] = {
        {"", 0, 0, 0},
        {nullptr, 0, 0, 0},
        {"5003", 0x5003, 0x5003, 0x50},
        {"ffFF", 0xFFFF, 0xFFFF, 0xFF},
        {"  12", 0x12, 0x12, 0},          // the byte field reads only the two spaces
        {"\t7", 7, 7, 7},
        {"+1f", 0x1F, 0x1F, 0x01},
        {"-1", -1, 0xFFFF, 0xFF},
        {"0x12", 0x12, 0x12, 0},          // "0x" alone is a zero followed by a stop
        {"0X1a", 0x1A, 0x1A, 0},
        {"0x", 0, 0, 0},
        {"12345", 0x1234, 0x1234, 0x12},  // only 4 characters are read
        {"1g2", 1, 1, 1},
        {"zz", 0, 0, 0},
        {"-", 0, 0, 0},
        {" 0x1F", 1, 1, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const char* shown = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(debugger_read_field(c.text, 4), c.field) << shown;
        EXPECT_EQ(debugger_read_address(c.text), c.address) << shown;
        EXPECT_EQ(debugger_read_byte(c.text), c.byte) << shown;
    }
}

TEST(DebuggerClipboard, TabsBecomeSpacesAndLinesEndWithCrLf)
{
    // A tab becomes one space whatever the column, so the tab and two spaces before '>' come out
    // as three spaces. An empty line still yields its CR LF.
    EXPECT_EQ(debugger_clipboard_text({"4000\t3e\t  >", "", "5000  CD0350   \tCALL"}),
              "4000 3e   >\r\n\r\n5000  CD0350    CALL\r\n");
    EXPECT_EQ(debugger_clipboard_text({}), "");
}

TEST(DebuggerClipboard, CutBeforeTheLineThatGoesPastTheLimit)
{
    // 64000 + CR LF, then a line that reaches the limit exactly, then one more byte: cut there,
    // and nothing after the cut, however short.
    const std::string first(64000, 'a');
    // The first line and its CR LF take 64002 characters, so this line ends exactly at the limit.
    // It is kept, which shows that a line's own CR LF is not counted when deciding whether it
    // fits.
    const std::string exact(DEBUGGER_CLIPBOARD_LIMIT - 64002, 'b');
    std::string text = debugger_clipboard_text({first, exact, "c", ""});
    EXPECT_EQ(text, first + "\r\n" + exact + "\r\n");
    // The text is two characters longer than the limit because of that last CR LF, so the block
    // has to be larger than the limit.
    EXPECT_LT(text.size() + 1, size_t(DEBUGGER_CLIPBOARD_BLOCK));

    // Each line takes 1002 characters with its CR LF. After 64 of them the text has 64128, and a
    // 65th would bring it to 65128, past the limit, so 64 remain.
    std::vector<std::string> many(100, std::string(1000, 'x'));
    EXPECT_EQ(debugger_clipboard_text(many).size(), 64u * 1002u);
}

TEST_F(DebuggerTest, OpenAndCloseKeepThePause)
{
    for (int32_t paused : {0, 1}) {
        run_state.paused = paused;
        // Set again on each pass, because the close at the end of the first one leaves 0xC000,
        // 0xFFFF and 0x1A here, and the checks below expect 4000 and ff.
        debugger.dump_address = 0x4000;
        debugger.load_address = 0x4000;
        debugger.fill_byte = 0xFF;
        open_at(0x5000);
        EXPECT_TRUE(run_state.paused);
        EXPECT_TRUE(run_state.debugger_open);
        EXPECT_EQ(debugger.mode, DEBUGGER_NEXT_STEP);
        EXPECT_EQ(debugger_open(vg5000), 0) << "a second opening is refused";
        set_pause(run_state, *front_end, false);
        EXPECT_TRUE(run_state.paused) << "the pause cannot be lifted while open";

        const DebuggerView& v = debugger.view;
        EXPECT_EQ(v.registers[0], "5000");
        EXPECT_EQ(v.registers[1], "f000");
        EXPECT_EQ(v.code.size(), size_t(DEBUGGER_CODE_LINES));
        EXPECT_EQ(v.ports.size(), 3u);
        EXPECT_EQ(v.vram.size(), 1024u);
        EXPECT_EQ(v.dump_bytes.size(), 256u);
        EXPECT_EQ(v.dump_address, "4000");
        EXPECT_EQ(v.load_address, "4000");
        EXPECT_EQ(v.fill_byte, "ff");
        EXPECT_EQ(v.mode, DEBUGGER_NEXT_STEP);
        EXPECT_EQ(v.changed, DEBUGGER_SHOWN_REGISTERS | DEBUGGER_SHOWN_CODE |
                                 DEBUGGER_SHOWN_BREAKPOINT | DEBUGGER_SHOWN_DUMP |
                                 DEBUGGER_SHOWN_STOP | DEBUGGER_SHOWN_MEMORY);
        EXPECT_GE(refresh_calls, 1);

        // The three texts go through the field readers: "-1" is cut to 0xFFFF, and of "1ab" only
        // the first two characters count, giving 0x1A.
        debugger_close(vg5000, "c000", "-1", "1ab");
        EXPECT_FALSE(run_state.debugger_open);
        // Closing brings back the pause as it was before opening, in both passes: a machine that
        // was running runs again, and one that was paused stays so.
        EXPECT_EQ(run_state.paused, paused);
        EXPECT_EQ(debugger.dump_address, 0xC000);
        EXPECT_EQ(debugger.load_address, 0xFFFF);
        EXPECT_EQ(debugger.fill_byte, 0x1A);
    }
}

TEST_F(DebuggerTest, ShownFields)
{
    // The state is set before opening, since the view holds texts made at that moment and does not
    // follow later changes by itself.
    cpu.AF = 0x1234;
    cpu.HL_alt = 0xBEEF;
    cpu.iff = 0x09;
    cpu.R = 0x7F;
    machine.irq_cycles = 79999;
    machine.line_number = 30;
    machine.ports[0x80] = 0x41;
    machine.ports[0xCF] = 0xFE;
    ef9345.reg[7] = 0xAB;
    ef9345.ror = 0x08;
    // The last of the 1024 video memory rows: 1023 * 16 = 0x3FF0.
    ef9345.vram[0x3FF0] = 0x5A;
    open_at(0x4000);
    const DebuggerView& v = debugger.view;
    // Register pairs show four hexadecimal digits and single bytes two, while the cycle counts and
    // the line number are decimal.
    EXPECT_EQ(v.registers[4], "1234");
    EXPECT_EQ(v.registers[11], "beef");
    EXPECT_EQ(v.registers[12], "09");
    EXPECT_EQ(v.registers[14], "7f");
    EXPECT_EQ(v.cycles[0], "79999");
    EXPECT_EQ(v.cycles[2], "30");
    EXPECT_EQ(v.ef9345[7], "ab");
    EXPECT_EQ(v.ef9345[12], "08");
    EXPECT_EQ(v.ports[0].substr(0, 8), "0080\t41\t");
    EXPECT_EQ(v.ports[2].substr(0, 4), "00c0");
    // Port 0xCF is the sixteenth byte of the row that starts at 0x00c0, so its value is followed
    // directly by the gap before the text column.
    EXPECT_NE(v.ports[2].find("\tfe\t  "), std::string::npos);
    EXPECT_EQ(v.vram[1023].substr(0, 8), "3ff0\t5a\t");
}

TEST_F(DebuggerTest, NextStepExecutesOneInstruction)
{
    place(0x5000, {0x3E, 0x42, 0x06, 0x07}); // LD A,42h; LD B,07h
    open_at(0x5000);
    debugger.view.registers[0] = "1234"; // typed by the user: never read
    // Cleared so that the mask checked below holds only what the step itself marked. The dump and
    // stop bits, set on opening, must not come back.
    debugger.view.changed = 0;
    debugger_exec(vg5000, DEBUGGER_NEXT_STEP, "6000");
    EXPECT_EQ(cpu.PC, 0x5002);
    EXPECT_EQ(cpu.A, 0x42);
    EXPECT_EQ(cpu.B, 0x00);
    // LD A,n takes 7 cycles, and SetUp left the counter at 0.
    EXPECT_EQ(machine.irq_cycles, 7) << "the step counts the instruction's own cycles";
    EXPECT_FALSE(debugger.timer_running);
    // The breakpoint field is read on a single step too, although the step does not run to it.
    EXPECT_EQ(debugger.breakpoint, 0x6000);
    EXPECT_EQ(debugger.view.registers[0], "5002");
    EXPECT_EQ(debugger.view.code[0].substr(0, 4), "5002");
    EXPECT_EQ(debugger.view.breakpoint, "6000");
    EXPECT_EQ(debugger.view.changed, DEBUGGER_SHOWN_REGISTERS | DEBUGGER_SHOWN_CODE |
                                         DEBUGGER_SHOWN_BREAKPOINT | DEBUGGER_SHOWN_MEMORY);
    EXPECT_EQ(present_calls, 1) << "the emulated screen is redrawn after a step";
}

TEST_F(DebuggerTest, NextLineFollowsCallAndHalt)
{
    place(0x5000, {0xCD, 0x10, 0x50});             // CALL 5010h
    place(0x5003, {0x76});                         // HALT
    place(0x5004, {0xC4, 0x10, 0x50});             // CALL NZ,5010h
    place(0x5007, {0x00});                         // NOP
    place(0x5010, {0x06, 0x05, 0x10, 0xFE, 0xC9}); // LD B,5; DJNZ $; RET
    open_at(0x5000);
    // The address after a CALL is 0x5000 + 3. For an instruction that neither calls nor halts,
    // next_line is -1, as the pairs below show.
    EXPECT_EQ(debugger.next_line, 0x5003);
    // The first element names the pair type, which lets the others be written as bare braces.
    for (auto [pc, next] :
         {std::pair{0x5003, 0x5004}, {0x5004, 0x5007}, {0x5007, -1}, {0x5010, -1}}) {
        cpu.PC = static_cast<uint16_t>(pc);
        // next_line is worked out when the code list is shown, so changing PC alone would leave
        // the value of the previous pair.
        debugger_show_code(debugger, cpu);
        EXPECT_EQ(debugger.next_line, next) << std::hex << pc;
    }

    // Over the CALL: the routine runs (8 instructions) and running stops after its return.
    cpu.PC = 0x5000;
    // The loop above left next_line at -1 and the code has not been shown since. The stop address
    // checked below is still 0x5003, so it is worked out from the current PC.
    debugger_exec(vg5000, DEBUGGER_NEXT_LINE, "1234");
    EXPECT_TRUE(debugger.timer_running);
    EXPECT_EQ(debugger.stop_address, 0x5003);
    // The stop after the CALL is kept in stop_address, apart from the breakpoint, so stepping over
    // a line does not replace the one the user typed.
    EXPECT_EQ(debugger.view.breakpoint, "1234");
    EXPECT_EQ(cpu.PC, 0x5000) << "nothing runs before the timer";
    debugger_timer_tick(vg5000);
    EXPECT_EQ(cpu.PC, 0x5003);
    EXPECT_EQ(cpu.B, 0);
    EXPECT_EQ(cpu.SP, 0xF000);
    // DJNZ jumps back four times at 13 cycles and falls through once at 8, so the sum is 17 + 7 +
    // 52 + 8 + 10 = 94.
    EXPECT_EQ(machine.irq_cycles, 17 + 7 + 4 * 13 + 8 + 10); // CALL, LD, DJNZ x5, RET
    EXPECT_FALSE(debugger.timer_running);
    EXPECT_EQ(debugger.view.code[0].substr(0, 4), "5003");

    // Elsewhere it is a single step.
    cpu.PC = 0x5007;
    debugger_exec(vg5000, DEBUGGER_NEXT_LINE, "1234");
    EXPECT_EQ(cpu.PC, 0x5008);
    EXPECT_FALSE(debugger.timer_running);
}

TEST_F(DebuggerTest, StaticRunsFullTicksUntilStop)
{
    place(0x5000, {0x18, 0xFE}); // JR $
    open_at(0x5000);
    debugger_exec(vg5000, DEBUGGER_STATIC, "6000");
    ASSERT_TRUE(debugger.timer_running);
    // SetUp does not reset cycle_clock, so the ticks are measured from its value here.
    const int64_t start = machine.cycle_clock;
    constexpr int64_t kJr = 12; // cycles of JR $
    debugger_timer_tick(vg5000);
    // The breakpoint at 0x6000 is never reached by JR $, so the tick uses up its full number of
    // instructions.
    EXPECT_EQ(machine.cycle_clock - start, kJr * DEBUGGER_TICK_INSTRUCTIONS);
    debugger_timer_tick(vg5000);
    EXPECT_EQ(machine.cycle_clock - start, 2 * kJr * DEBUGGER_TICK_INSTRUCTIONS);
    EXPECT_TRUE(debugger.timer_running);
    EXPECT_EQ(debugger.view.registers[0], "5000");
    const int presents = present_calls;
    debugger_stop(vg5000);
    EXPECT_FALSE(debugger.timer_running);
    EXPECT_EQ(present_calls, presents + 1) << "the picture is redrawn at Stop";
    // A tick may still arrive after Stop. It must leave the clock where it was.
    debugger_timer_tick(vg5000);
    EXPECT_EQ(machine.cycle_clock - start, 2 * kJr * DEBUGGER_TICK_INSTRUCTIONS)
        << "no run after Stop";
}

TEST_F(DebuggerTest, BreakpointIsTestedAfterEachInstruction)
{
    // The jump counts from the address after it: 0x5003 - 3 = 0x5000, so one round is two
    // instructions and 16 cycles.
    place(0x5000, {0x00, 0x18, 0xFD}); // NOP; JR 5000h
    open_at(0x5000);
    // Static from PC = breakpoint runs the loop once round before stopping there.
    debugger_exec(vg5000, DEBUGGER_STATIC, "5000");
    const int presents = present_calls;
    debugger_timer_tick(vg5000);
    EXPECT_EQ(cpu.PC, 0x5000);
    EXPECT_EQ(machine.irq_cycles, 4 + 12); // NOP, JR
    EXPECT_FALSE(debugger.timer_running);
    EXPECT_EQ(present_calls, presents + 1) << "the picture is redrawn at the breakpoint";

    // Inactive ignores the breakpoint.
    debugger_exec(vg5000, DEBUGGER_INACTIVE, "5000");
    debugger_timer_tick(vg5000);
    // The 16 cycles of the Static run are still in the counter. Each two instructions then add 16,
    // so a tick of 100, for example, would give 16 + 50 * 16 = 816.
    EXPECT_EQ(machine.irq_cycles, 16 + DEBUGGER_TICK_INSTRUCTIONS / 2 * 16);
    EXPECT_TRUE(debugger.timer_running);

    // A mode that no radio button has changes nothing.
    debugger_exec(vg5000, 7, "0");
    EXPECT_EQ(debugger.mode, DEBUGGER_INACTIVE);
    EXPECT_EQ(debugger.breakpoint, 0x5000);
}

TEST_F(DebuggerTest, ModifyWritesThroughTheMemoryMap)
{
    const uint8_t rom_byte = mem_read(cpu, 0x0100);
    // The new top takes effect only through the mapping call that follows. From 0x8000 up there is
    // then no RAM.
    machine.ram_top = 0x7FFF;
    machine_map_memory(machine, cpu);
    open_at(0x5000);
    debugger_modify(vg5000, "0100", "55");
    EXPECT_EQ(mem_read(cpu, 0x0100), rom_byte);
    // The address moves on even though the ROM kept its byte.
    EXPECT_EQ(debugger.dump_address, 0x0101);
    EXPECT_EQ(debugger.view.dump_address, "0101");

    debugger_modify(vg5000, "4000", "ab");
    // Uses the address the view now shows, as repeated entries in the window would. The pointer
    // leads into the view's own string, so the text has to be read before the view is refreshed.
    debugger_modify(vg5000, debugger.view.dump_address.c_str(), "cd");
    EXPECT_EQ(mem_read(cpu, 0x4000), 0xAB);
    EXPECT_EQ(mem_read(cpu, 0x4001), 0xCD);
    EXPECT_EQ(debugger.view.dump_address, "4002");
    EXPECT_EQ(debugger.view.dump_bytes[0].substr(0, 4), "4002");

    debugger_modify(vg5000, "ffff", "12"); // above ram_top: nothing there
    // Looks into the array directly, because a read through the map would not show a byte stored
    // there by mistake. The array starts at kRamBase, hence the subtraction.
    EXPECT_EQ(machine.ram[0xFFFF - kRamBase], 0);
    // 0xFFFF + 1 wraps to 0x0000.
    EXPECT_EQ(debugger.dump_address, 0x0000);
}

TEST_F(DebuggerTest, DumpListsStopAtTheTopOfMemory)
{
    place(0xFFF8, {0x7F, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00, 0x01});
    open_at(0x5000);
    debugger_refresh(vg5000, "fff8");
    const DebuggerView& v = debugger.view;
    // The next row would start at 0x0008, past the top, so the list ends after one. The row itself
    // is still filled to sixteen bytes by going round to address 0.
    ASSERT_EQ(v.dump_bytes.size(), 1u);
    // Bytes 0x0000-0x0007 of the ROM follow 0xFFFF: 00 07 0e 15 1c 23 2a 31.
    EXPECT_EQ(v.dump_bytes[0], "fff8\t7f\t80\t41\t00\t00\t00\t00\t01\t00\t07\t0e\t15\t1c\t23\t2a\t3"
                               "1\t  \x7f.A..........#*1");
    EXPECT_EQ(v.value, "7f");
    // 0xFFF8: 7F (LD A,A), 80, 41, four NOPs; then LD BC,0700h across the top ends the list.
    ASSERT_EQ(v.dump_code.size(), 8u);
    EXPECT_EQ(v.dump_code[7], "FFFF  010007   \tLD     \tBC,0700H");

    debugger_refresh(vg5000, "ffff");
    EXPECT_EQ(v.dump_bytes.size(), 1u);
    EXPECT_EQ(v.dump_code.size(), 1u);

    // From 0xF000 exactly 4 KB remain: 256 rows of 16, the last at 0xfff0.
    debugger_refresh(vg5000, "f000");
    EXPECT_EQ(v.dump_bytes.size(), 256u);
    EXPECT_EQ(v.dump_bytes.back().substr(0, 4), "fff0");

    debugger_refresh(vg5000, "4000"); // 4 KB of NOPs
    EXPECT_EQ(v.dump_bytes.size(), 256u);
    // A NOP is one byte, so the 4 KB covered by the code list give 4096 lines, the last at 0x4FFF.
    EXPECT_EQ(v.dump_code.size(), 4096u);
    EXPECT_EQ(v.dump_code.back().substr(0, 4), "4FFF");
}

TEST_F(DebuggerTest, LoadFourKilobytesWraps)
{
    open_at(0x5000);
    const uint8_t rom_byte = mem_read(cpu, 0x0010);
    // 0xF800 + 0x1000 passes the top: 2 KB land in RAM up to 0xFFFF and the other 2 KB fall on
    // 0x0000 to 0x07FF, where the ROM keeps its bytes.
    debugger_load_4k(vg5000, "f800", "aa");
    EXPECT_EQ(debugger.load_address, 0xF800);
    EXPECT_EQ(debugger.fill_byte, 0xAA);
    EXPECT_EQ(mem_read(cpu, 0xF800), 0xAA);
    EXPECT_EQ(mem_read(cpu, 0xFFFF), 0xAA);
    EXPECT_EQ(mem_read(cpu, 0x0010), rom_byte);
    // The bytes just outside the filled range: the one before its start, and the first of RAM,
    // which the wrapped part does not reach.
    EXPECT_EQ(mem_read(cpu, 0xF7FF), 0x00);
    EXPECT_EQ(mem_read(cpu, 0x4000), 0x00);
}

class DebuggerFileTest : public DebuggerTest {
protected:
    // One file per test and process: CTest runs the tests of this program in parallel.
    std::string path = ::testing::TempDir() + "debugger_load_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + ".bin";

    void write_file(const std::vector<uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        // Closed here so that the bytes are on disk before the debugger opens the same path.
        std::fclose(f);
    }

    void TearDown() override
    {
        // A test that failed before writing has no file. The result is ignored for that reason.
        std::remove(path.c_str());
        // This override hides the base one, so without this call the debugger would stay open and
        // the counting front end installed for the next test.
        DebuggerTest::TearDown();
    }
};

TEST_F(DebuggerFileTest, LoadBinaryWrapsAndKeepsTheAddress)
{
    write_file({0x11, 0x22, 0x33, 0x44, 0x55});
    open_at(0x5000);
    const uint8_t rom_byte = mem_read(cpu, 0x0000);
    // Two bytes reach RAM at 0xFFFE and 0xFFFF and three fall on the ROM. The result is the number
    // of bytes in the file, not the number that were kept.
    EXPECT_EQ(debugger_load_binary(vg5000, "fffe", path.c_str()), 5);
    EXPECT_EQ(mem_read(cpu, 0xFFFE), 0x11);
    EXPECT_EQ(mem_read(cpu, 0xFFFF), 0x22);
    EXPECT_EQ(mem_read(cpu, 0x0000), rom_byte);
    EXPECT_EQ(debugger.load_address, 0xFFFE);

    // A cancelled choice still takes the address field; an unreadable file changes nothing.
    EXPECT_EQ(debugger_load_binary(vg5000, "4000", nullptr), 0);
    EXPECT_EQ(debugger.load_address, 0x4000);
    EXPECT_EQ(debugger_load_binary(vg5000, "4000", (path + ".missing").c_str()), -1);
    // A directory stands for a path that exists but cannot be read as a file.
    EXPECT_EQ(debugger_load_binary(vg5000, "4000", ::testing::TempDir().c_str()), -1);
    EXPECT_EQ(mem_read(cpu, 0x4000), 0x00);
}

TEST_F(DebuggerFileTest, LoadBinaryLongerThanMemoryKeepsTheLastBytes)
{
    std::vector<uint8_t> bytes(0x10000 + 2);
    // The shifts make bytes 0x10000 apart differ: index 0 gives 0 and index 0x10000 gives 1. With
    // i alone both would be 0, and the checks could not tell which of them was kept.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 16));
    write_file(bytes);
    open_at(0x5000);
    EXPECT_EQ(debugger_load_binary(vg5000, "4000", path.c_str()), int32_t(bytes.size()));
    // Byte i goes to 0x4000 + i modulo 0x10000, so indexes 0 and 0x10000 share this address and
    // the later one wins. Address 0x4002 is reached only once and keeps index 2.
    EXPECT_EQ(mem_read(cpu, 0x4000), bytes[0x10000]);
    EXPECT_EQ(mem_read(cpu, 0x4001), bytes[0x10001]);
    EXPECT_EQ(mem_read(cpu, 0x4002), bytes[2]);
    EXPECT_EQ(mem_read(cpu, 0xFFFF), bytes[0xBFFF]);
}

} // namespace
