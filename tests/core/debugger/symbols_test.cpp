// Symbol files: those Debian's z80asm and pasmo write for a small program (assembled here when
// they are installed), hand-made sjasmplus and z88dk ones, refusals that leave the table as it
// was, and the two look-ups.
#include "debugger/symbols.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/shared_data.h"

namespace {

// The program both assemblers take; a constant, and labels at 0x5000, 0x5002, 0x5009.
constexpr const char* kSource = "        org 0x5000\n"
                                "counter: equ 0x4800\n"
                                "start:  ld a,3\n"
                                "loop:   call sub1\n"
                                "        dec a\n"
                                "        jr nz,loop\n"
                                "        ret\n"
                                "sub1:   ld (counter),a\n"
                                "        ret\n";

// Asks the shell whether it can find the command: `command -v` exits with 0 when it does, and its
// output is thrown away.
bool tool_installed(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A macro rather than a function because FAIL and GTEST_SKIP return from the function they are
// written in: here they must leave the test itself. A missing tool fails the test in CI, so that
// the check cannot silently stop running there, and only skips it elsewhere.
#define REQUIRE_TOOL(name)                                                                         \
    do {                                                                                           \
        if (!tool_installed(name)) {                                                               \
            if (running_in_ci())                                                                   \
                FAIL() << name << " is missing in CI (scripts/install-deps installs it)";          \
            else                                                                                   \
                GTEST_SKIP() << name << " is not installed, test skipped";                         \
        }                                                                                          \
    } while (0)

// The addresses follow from the instruction sizes in kSource: ld a,3 takes 2 bytes, so loop is at
// 0x5002; call, dec, jr and ret take 3 + 1 + 2 + 1 = 7, so sub1 is at 0x5009. 0x5005 is the dec a
// after the call, 3 bytes past loop.
void expect_program_labels(const SymbolTable& t)
{
    EXPECT_EQ(symbol_address(t, "start"), 0x5000);
    EXPECT_EQ(symbol_address(t, "loop"), 0x5002);
    EXPECT_EQ(symbol_address(t, "sub1"), 0x5009);
    EXPECT_EQ(symbol_address(t, "counter"), 0x4800);
    EXPECT_EQ(symbol_name_at(t, 0x5005), "loop+3");
}

TEST(Symbols, TheDebianAssemblersFilesAreRead)
{
    // Both tools are checked before anything is written or run, so a missing one ends the test
    // here.
    REQUIRE_TOOL("z80asm");
    REQUIRE_TOOL("pasmo");
    ScratchDir dir;
    // strlen leaves the terminating zero out of the source file.
    write_file("prog.asm", std::vector<uint8_t>(kSource, kSource + std::strlen(kSource)));
    // An assembler that fails stops the test here, before its label file is read.
    ASSERT_EQ(std::system("z80asm -i prog.asm -o prog.bin --label=prog.lbl 2>/dev/null"), 0);
    ASSERT_EQ(std::system("pasmo prog.asm prog.bin prog.sym >/dev/null 2>&1"), 0);
    struct Case {
        const char* file;
        SymbolFormat format;
    };
    for (const Case k :
         {Case{"prog.lbl", SymbolFormat::z80asm}, Case{"prog.sym", SymbolFormat::pasmo}}) {
        // A fresh table for each file, so labels left by the first cannot make the second pass.
        SymbolTable t;
        SymbolLoad r = symbols_load(k.file, t);
        ASSERT_TRUE(r.ok) << k.file << " line " << r.line;
        EXPECT_EQ(r.format, k.format) << k.file;
        // Four names: counter, start, loop and sub1.
        EXPECT_EQ(r.count, 4) << k.file;
        EXPECT_EQ(t.source, k.file);
        expect_program_labels(t);
    }
}

TEST(Symbols, SjasmplusAndZ88dkFilesAreRead)
{
    struct Case {
        const char* text;
        SymbolFormat format;
    };
    // The texts also carry what a reader has to step over: a leading comment line, and in the
    // second one a blank line, trailing comments and a single \r\n among \n line ends.
    const Case cases[] = {
        {"; File prog.asm\n"
         "counter: EQU 0x00004800\n"
         "start: EQU 0x00005000\n"
         "loop: EQU 0x00005002\n"
         "sub1: EQU 0x00005009\n",
         SymbolFormat::sjasmplus},
        {"counter                         = $4800 ; const, local, , prog, , prog.asm:2\n"
         "start                           = $5000 ; addr, local, , prog, code, prog.asm:3\r\n"
         "loop                            = $5002 ; addr, local, , prog, code, prog.asm:4\n"
         "\n"
         "sub1                            = $5009 ; addr, public, , prog, code, prog.asm:8\n",
         SymbolFormat::z88dk},
    };
    for (const Case& k : cases) {
        SymbolTable t;
        SymbolLoad r = symbols_parse(k.text, t);
        ASSERT_TRUE(r.ok) << k.text;
        EXPECT_EQ(r.format, k.format);
        expect_program_labels(t);
    }
    // A z88dk constant names a value, not a place.
    SymbolTable t;
    // The constant is still found by name, as expect_program_labels checked in the loop; only the
    // look-up by address leaves it out.
    ASSERT_TRUE(symbols_parse(cases[1].text, t).ok);
    EXPECT_EQ(symbol_name_at(t, 0x4800), "");
}

TEST(Symbols, OtherFilesAreRefusedAndTheTableKept)
{
    SymbolTable t;
    // The one label every refusal below must leave in place.
    ASSERT_TRUE(symbols_parse("old:\tequ $1234\n", t).ok);
    struct Case {
        const char* text;
        Msg message;
        int32_t line;
    };
    // The line is 0 when the text holds nothing but comments or blanks, and 1 when its first line
    // fits no known format. In the fourth row two good lines settle the format, so the third is
    // reported as a bad line instead.
    const Case cases[] = {
        {"", Msg::symbols_unknown_format, 0},
        {"; only a comment\n\n", Msg::symbols_unknown_format, 0},
        {"10 PRINT \"HELLO\"\n20 GOTO 10\n", Msg::symbols_unknown_format, 1},
        {"start:\tequ $5000\nloop:\tequ $5002\nloop EQU 05002H\n", Msg::symbols_bad_line, 3},
        {"start:\tequ $50000000G\n", Msg::symbols_unknown_format, 1},
        {"1abc:\tequ $5000\n", Msg::symbols_unknown_format, 1},
    };
    for (const Case& k : cases) {
        SymbolLoad r = symbols_parse(k.text, t);
        EXPECT_FALSE(r.ok) << k.text;
        EXPECT_EQ(r.error, k.message) << k.text;
        EXPECT_EQ(r.line, k.line) << k.text;
        EXPECT_EQ(symbol_address(t, "old"), 0x1234) << k.text;
        // A size of 1 shows that nothing was half added: in the fourth row, start and loop are
        // read before the bad line is met.
        EXPECT_EQ(t.by_name.size(), 1u) << k.text;
    }
    ScratchDir dir;
    EXPECT_EQ(symbols_load("missing.sym", t).error, Msg::symbols_unreadable);
    // The table was filled from a text, so it has no source; a failed load must not record the
    // file's name.
    EXPECT_EQ(t.source, "");
}

TEST(Symbols, NearestLabelAndNamesIgnoringCase)
{
    SymbolTable t;
    ASSERT_TRUE(symbols_parse("zeta:\tequ $5000\n"
                              "alpha:\tequ $5000\n"
                              "Data:\tequ $6000\n"
                              "DATA2:\tequ $6100\n"
                              "data2:\tequ $6200\n",
                              t)
                    .ok);
    struct Case {
        uint16_t address;
        const char* name;
    };
    // The reach is 256 bytes, inclusive: 0x5100 - 0x5000 = 256 still gives alpha+256, while 0x5101
    // is 257 away and gets no name.
    const Case cases[] = {
        {0x4FFF, ""},          // below every label
        {0x5000, "alpha"},     // two at one address: the first by name
        {0x5001, "alpha+1"},   //
        {0x5100, "alpha+256"}, // as far as a label is followed
        {0x5101, ""},          // farther: none
        {0x6000, "Data"},      //
    };
    for (const Case& k : cases)
        EXPECT_EQ(symbol_name_at(t, k.address), k.name) << std::hex << k.address;
    EXPECT_EQ(symbol_address(t, "data"), 0x6000);        // the one name ignoring case
    EXPECT_EQ(symbol_address(t, "DATA2"), 0x6100);       // exact names first
    // "Data2" matches neither spelling exactly and both when case is ignored, 0x6100 and 0x6200,
    // so the look-up gives no address rather than picking one.
    EXPECT_EQ(symbol_address(t, "Data2"), std::nullopt); // two differ only by case
    EXPECT_EQ(symbol_address(t, "beta"), std::nullopt);
}

} // namespace
