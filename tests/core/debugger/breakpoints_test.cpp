// The breakpoint list: its text form read and written back, the refusals, and the checks
// (ranges, kinds, conditions, hit counts, log lines, disabled entries).
#include "debugger/breakpoints.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug_cpu.h"
#include "debugger/symbols.h"
#include "text/messages.h"

namespace {

// Gives the tests two names to resolve, counter at 0x4800 and sub1 at 0x5009. A failed parse is
// reported here, but the table is returned all the same, so the calling test goes on with whatever
// it holds.
SymbolTable labels()
{
    SymbolTable t;
    EXPECT_TRUE(symbols_parse("counter:\tequ $4800\nsub1:\tequ $5009\n", t).ok);
    return t;
}

TEST(Breakpoints, LinesAreReadAndWrittenBack)
{
    const SymbolTable symbols = labels();
    struct Case {
        const char* line;
        const char* written;
    };
    // The written form is canonical: names and sums in the address become hex numbers (counter+1
    // gives 0x4801), rw becomes access, and a count of 1 or a closing stop is left out. A
    // condition keeps its own text, so [counter] stays a name there and only the spaces after it
    // go.
    const Case cases[] = {
        {"exec sub1", "exec 0x5009"},
        {"  EXECUTE  $5009 ", "exec 0x5009"},
        {"write counter..counter+1 count 3 log if A == 3",
         "write 0x4800..0x4801 count 3 log if A == 3"},
        {"read 0x4000..0x4FFF off", "read 0x4000..0x4FFF off"},
        {"rw 0x4800 if (HL) != 0 && [counter] > 3  ",
         "access 0x4800 if (HL) != 0 && [counter] > 3"},
        {"in 0x80..0x87", "in 0x80..0x87"},
        {"out 0xCF log stop", "out 0xCF"},
        {"port 0x8F count 1", "port 0x8F"},
    };
    BreakpointList list;
    std::string text;
    for (const Case& k : cases) {
        BreakpointParse p = breakpoint_parse_line(k.line, &symbols);
        ASSERT_TRUE(p.ok) << k.line << ": " << field_error_text(p.error);
        EXPECT_EQ(breakpoint_line(p.breakpoint), k.written);
        text += std::string(k.written) + "\n";
    }
    // The written text reads back into the same text.
    ASSERT_TRUE(breakpoints_read("# saved\n\n" + text, &symbols, list).ok);
    // Comparing the whole text also shows that entries keep their order and that the comment and
    // the blank line leave no trace.
    EXPECT_EQ(breakpoints_text(list), text);
}

TEST(Breakpoints, BadLinesAreRefusedAndTheListKept)
{
    const SymbolTable symbols = labels();
    struct Case {
        const char* line;
        Msg message;
        const char* field;
    };
    // What fields[0] holds depends on the message: the offending word, the value out of range, or
    // a position counted from 1 within the expression, not the line. "A ==" is four characters
    // long, so the value missing after it is reported at 5.
    const Case cases[] = {
        {"jump 0x5000", Msg::breakpoint_unknown_kind, "jump"},
        {"exec", Msg::expression_empty, ""},
        {"exec nowhere", Msg::expression_unknown_name, "1"},
        {"exec 0x10000", Msg::address_out_of_range, "0x10000"},
        {"in 0x100", Msg::port_out_of_range, "0x100"},
        {"write 0x4810..0x4800", Msg::range_reversed, ""},
        {"exec HL", Msg::expression_not_constant, ""},
        {"exec 0x5000 count 0", Msg::breakpoint_bad_count, ""},
        {"exec 0x5000 count many", Msg::breakpoint_bad_count, ""},
        {"exec 0x5000 when A == 1", Msg::breakpoint_bad_word, "when"},
        {"exec 0x5000 if A ==", Msg::expression_value_expected, "5"},
    };
    for (const Case& k : cases) {
        BreakpointParse p = breakpoint_parse_line(k.line, &symbols);
        EXPECT_FALSE(p.ok) << k.line;
        EXPECT_EQ(p.error.message, k.message) << k.line;
        EXPECT_EQ(p.error.fields[0], k.field) << k.line;
    }
    BreakpointList list;
    ASSERT_TRUE(breakpoints_read("exec 0x5000\n", nullptr, list).ok);
    // The first two lines are good and only the third is refused, so a reader that added entries
    // as it went would leave 0x6000 in the list.
    BreakpointRead r = breakpoints_read("exec 0x6000\nwrite counter\njump 1\n", &symbols, list);
    EXPECT_FALSE(r.ok);
    // The language is a global that decides the wording, so it is set back to 0 below. The check
    // in between is an EXPECT, which lets a mismatch still reach that line.
    text_language = 1;
    EXPECT_EQ(breakpoints_read_error_text(r),
              "Breakpoint line 3: \"jump\" is not a kind of breakpoint (exec, read, write, access, "
              "in, out, port).");
    text_language = 0;
    EXPECT_EQ(breakpoints_text(list), "exec 0x5000\n");
    // The marks are checked apart from the text, because they are a second record of the same
    // entries and must stay in step with it.
    EXPECT_EQ(list.memory_marks[0x5000], kMarkExecute);
    EXPECT_EQ(list.memory_marks[0x6000], 0);
}

TEST(Breakpoints, ChecksMatchTheirKindRangeConditionAndCount)
{
    DebugCpu c;
    const SymbolTable symbols = labels();
    BreakpointList list;
    // The numbers at the line ends are the indices in list.items, which the checks return when an
    // entry stops the program; -1 means go on.
    ASSERT_TRUE(breakpoints_read("exec sub1 if A == 2\n"              // 0
                                 "write counter..counter+1 count 2\n" // 1
                                 "read counter log\n"                 // 2
                                 "access 0x4801 off\n"                // 3
                                 "in 0x80..0x87\n"                    // 4
                                 "port 0xCF log\n",                   // 5
                                 &symbols, list)
                    .ok);
    EXPECT_EQ(list.watched, kMarkExecute | kMarkRead | kMarkWrite);
    // The "port" entry watches both directions, so it alone accounts for kMarkOut here.
    EXPECT_EQ(list.ports_watched, kMarkIn | kMarkOut);
    EXPECT_EQ(list.memory_marks[0x4801], kMarkWrite); // the disabled one marks nothing
    std::vector<std::string> log;

    c.z.PC = 0x5009;
    c.z.A = 1;
    EXPECT_EQ(breakpoints_check_execute(list, c.z, &symbols, &log), -1); // condition false
    c.z.A = 2;
    EXPECT_EQ(breakpoints_check_execute(list, c.z, &symbols, &log), 0);
    c.z.PC = 0x500A;
    EXPECT_EQ(breakpoints_check_execute(list, c.z, &symbols, &log), -1);
    // Of the three checks only the one with both address and condition met counts as a hit.
    EXPECT_EQ(list.items[0].hits, 1u);

    // Written twice in the range: the second write stops (count 2); a read does not.
    EXPECT_EQ(breakpoints_check_memory(list, c.z, 0x4801, 7, true, 0x5009, &symbols, &log), -1);
    // 0x4802 is one past the range, so the count stays at 1 and the next write makes it 2.
    EXPECT_EQ(breakpoints_check_memory(list, c.z, 0x4802, 7, true, 0x5009, &symbols, &log), -1);
    EXPECT_EQ(breakpoints_check_memory(list, c.z, 0x4800, 7, true, 0x5009, &symbols, &log), 1);
    EXPECT_TRUE(log.empty());
    // The log entry matches, yet the result is -1: it adds its line and lets the program run on.
    EXPECT_EQ(breakpoints_check_memory(list, c.z, 0x4800, 9, false, 0x5009, &symbols, &log), -1);
    ASSERT_EQ(log.size(), 1u);
    // The address after "at" is the one passed in, since PC already stands at 0x500A. AF=0200
    // comes from the A = 2 set above.
    EXPECT_EQ(log[0], "read 4800 counter -> 09  at 5009 sub1  AF=0200 BC=0000 DE=0000 "
                      "HL=0000 IX=0000 IY=0000 SP=0000");
    EXPECT_EQ(list.items[3].hits, 0u); // off

    // Ports are matched on the low byte of the address.
    EXPECT_EQ(breakpoints_check_port(list, c.z, 0xFE84, 0xFF, false, 0x1000, &symbols, &log), 4);
    // Port 0x84 is in the range of entry 4, but this is a write and that entry watches reads only.
    EXPECT_EQ(breakpoints_check_port(list, c.z, 0x0084, 0x00, true, 0x1000, &symbols, &log), -1);
    EXPECT_EQ(breakpoints_check_port(list, c.z, 0x12CF, 0x2A, true, 0x1000, &symbols, &log), -1);
    ASSERT_EQ(log.size(), 2u);
    // The 22 characters end just after the address. The arrow shows the direction: "<-" for a
    // write, "->" for a read.
    EXPECT_EQ(log[1].substr(0, 22), "port CF <- 2A  at 1000");

    breakpoints_reset_hits(list);
    for (const Breakpoint& b : list.items)
        EXPECT_EQ(b.hits, 0u);
}

} // namespace
