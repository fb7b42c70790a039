// BASIC listings with the real BASIC 1.1: a listing loaded leaves the program area and its
// pointers byte for byte as typing it does, goes onto a K7 that CLOAD reads back, is refused
// with its line and reason (memory untouched), and the sample game's recordings come out as
// its LLIST prints them.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "devices/key_sim.h"
#include "devices/printer.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/basic_listing.h"
#include "media/k7_recordings.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "media/user_folders.h"
#include "support/basic_boot.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/basic_entry.h"
#include "system/key_sim_steps.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// The words BASIC keeps as its pointers, and the program itself.
constexpr uint16_t kPointers[] = {0x488E, 0x4895, 0x4885, 0x49C3, 0x49CF,
                                  0x49D6, 0x49D8, 0x49DA, 0x49DC, 0x4921};

constexpr size_t kPrinterColumns = 132; // LLIST starts a new printer line after this many

// The defaulted comparison takes in both fields, so two programs with equal bytes but one
// differing pointer word count as different.
struct ProgramState {
    std::vector<uint8_t> program;
    std::vector<uint16_t> pointers;
    bool operator==(const ProgramState&) const = default;
};

ProgramState program_state()
{
    ProgramState s;
    s.program = basic_program_in_memory(vg5000);
    // Each pointer is a word stored low byte first: 0x34 at the address and 0x12 after it give
    // 0x1234.
    for (const uint16_t a : kPointers)
        s.pointers.push_back(
            static_cast<uint16_t>(mem_read(cpu, a) | mem_read(cpu, uint16_t(a + 1)) << 8));
    return s;
}

// Types `text` (the machine's codes, lines ended by CR) on a freshly booted machine.
void type_codes(const std::vector<uint8_t>& text)
{
    key_sim.burst = 256;
    key_sim_from_text(key_sim, run_state, text.data(), static_cast<int32_t>(text.size()));
    while (run_state.key_sim_state == KeySimState::text_left) {
        key_sim_frame(vg5000);
    }
    // The loop ends once the text has all been taken, which does not mean the ROM has dealt with
    // the last line; this extra time lets it finish before memory is looked at.
    run_emulated_ms(300);
}

// A refusal is reported as a failure but does not stop the test, since gtest's ASSERT macros
// cannot be used in a function that returns a value.
BasicListing parsed(const std::string& text)
{
    BasicListing listing;
    const BasicRefusal r =
        basic_listing_parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), listing);
    EXPECT_EQ(r.message, 0) << basic_refusal_text(r);
    return listing;
}

// Works from the parsed lines rather than the source text, so LF, CRLF and CR listings all come
// out with one CR a line.
std::vector<uint8_t> typed_text(const BasicListing& listing)
{
    std::vector<uint8_t> codes;
    for (const BasicLine& line : listing.lines) {
        codes.insert(codes.end(), line.text.begin(), line.text.end());
        codes.push_back('\r');
    }
    return codes;
}

// A line for each keyword of the ROM's table, read from the image as LIST reads it.
std::string every_keyword()
{
    // A whole program in eight bytes: a link that only has to be non-zero, line number 0, the
    // token 0x80, the zero that ends the line and the zero link that ends the program.
    const std::string all = basic_program_text(
        machine.rom, std::vector<uint8_t>{0x01, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}.data(),
        8);
    std::string listing;
    for (int token = 0x80; token <= 0xFF; ++token) {
        const uint8_t line[] = {0x01, 0x01, 0x00, 0x00, static_cast<uint8_t>(token), 0, 0, 0};
        std::string text = basic_program_text(machine.rom, line, sizeof line);
        // Drops the "0 " in front and the newline behind: "0 END\n" has 6 characters, so 3 are
        // kept from position 2.
        const std::string word = text.substr(2, text.size() - 3); // "0 WORD\n"
        if (word.empty() ||
            word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ$(+-*/^<=>") != std::string::npos)
            break;
        listing += std::to_string(token) + " " + word + "\n";
    }
    EXPECT_FALSE(all.empty());
    return listing;
}

std::string every_character()
{
    std::string printable;
    for (int c = 0x20; c <= 0x7E; ++c)
        if (c != '"')
            printable += static_cast<char>(c);
    return "1 PRINT \"" + printable + "\"\n2 REM " + printable +
           "\"\n3 PRINT \"îéùïçûàâèôê£½\":REM îéùïçûàâèôê£½\n4 a$=\"lower case\":print a$\n";
}

struct ListingCase {
    const char* name;
    std::string text;
};

std::vector<ListingCase> listing_cases()
{
    return {
        {"keywords", every_keyword()},
        {"characters", every_character()},
        {"line numbers",
         "0 PRINT \"FIRST\"\n65529 PRINT \"LAST\"\n10 GOTO 65529\n20 GOSUB 0:RESTORE 10\n"
         "30 IF A THEN 20 ELSE 10\n40 ON A GOTO 10,20,30\n"},
        {"longest line", "10 PRINT \"" + std::string(kBasicLineMax - 11, 'X') + "\"\n"},
        {"rem and data",
         "10 REM PRINT GOTO FOR NEXT AND OR\n20 DATA PRINT,GOTO 10,\"FOR\",TO:PRINT A\n"
         "30 REM\n40 DATA\n"},
        {"quotes and accents", "10 PRINT \"\":PRINT \"é\";\"a\"\"b\";\"PRINT\"\n20 "
                               "A$=\"çà\"+CHR$(34)\n30 PRINT \"open\n"},
        {"question mark", "10 ?\"A\";:? A,B\n20 ?\n"},
        {"order and repeats",
         "30 PRINT 3\n10 PRINT 1\n20 PRINT 2\n10 PRINT \"ONE\"\n25 PRINT 25\n25\n"},
        {"crlf and cr", "10 PRINT 1\r\n20 PRINT 2\r30 PRINT 3\r\n\r\n"},
    };
}

class BasicEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.ram_expansion = 0; // the standard 16 KB, whatever ran before
        // The RAM is selected before the boot, so that BASIC starts up on the memory the tests
        // expect.
        machine_select_ram(machine, cpu, config);
        TARVIK_BOOT_BASIC();
        front_end = &kSilentFrontEnd;
    }
};

TEST_F(BasicEntryTest, LoadingLeavesTheMemoryTypingDoes)
{
    for (const ListingCase& c : listing_cases()) {
        SCOPED_TRACE(c.name);
        const BasicListing listing = parsed(c.text);
        boot_basic();
        type_codes(typed_text(listing));
        const ProgramState typed = program_state();
        // Without this check, two empty programs would compare equal and the case would pass
        // having shown nothing.
        ASSERT_GT(typed.program.size(), 2u);

        // A second boot clears away the typed program, so what is compared next can only come from
        // basic_load.
        boot_basic();
        const BasicRefusal r = basic_load(vg5000, listing, false);
        ASSERT_EQ(r.message, 0) << basic_refusal_text(r);
        run_emulated_ms(100);
        EXPECT_TRUE(program_state() == typed);
    }
}

TEST_F(BasicEntryTest, ListingGoesOnATapeThatCloadReads)
{
    ScratchDir dir;
    for (const ListingCase& c : listing_cases()) {
        SCOPED_TRACE(c.name);
        const BasicListing listing = parsed(c.text);
        boot_basic();
        ASSERT_EQ(basic_load(vg5000, listing, false).message, 0);
        const ProgramState loaded = program_state();
        // This text is the reference for both checks below: the recording decoded straight from
        // the K7 bytes, and the program the ROM reads back with CLOAD.
        const std::string listed = basic_listing_from_memory(vg5000);

        std::vector<uint8_t> k7;
        ASSERT_EQ(basic_to_k7(vg5000, listing, "PROG", k7).message, 0);
        const std::string path = dir.path + "/prog.k7";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before tape_load_path opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(k7.data()), std::streamsize(k7.size()));
        const std::vector<K7Recording> recordings = k7_recordings(k7);
        ASSERT_EQ(recordings.size(), 1u);
        EXPECT_EQ(recordings[0].name, "PROG");
        EXPECT_EQ(
            basic_program_text(machine.rom, recordings[0].data.data(), recordings[0].data.size()),
            listed);

        // Booting again empties the program area, so a program found after CLOAD has come from the
        // tape.
        boot_basic();
        ASSERT_TRUE(tape_load_path(vg5000, path.c_str()));
        const std::string cload = "CLOAD\"PROG\"\r";
        type_codes(std::vector<uint8_t>(cload.begin(), cload.end()));
        run_emulated_ms(2000);
        EXPECT_EQ(basic_program_in_memory(vg5000), loaded.program);
        EXPECT_EQ(basic_listing_from_memory(vg5000), listed);
        tape_unload(vg5000);
    }
}

TEST_F(BasicEntryTest, TheProgramComesBackAsListShowsIt)
{
    struct Listed {
        const char* text;
        const char* listed;
    };
    // The expected texts differ from the input where BASIC's own form does: GOTO10 gains a space,
    // extra spaces after GOSUB shrink to one, lower-case keywords become capitals, lines are
    // sorted, and ? becomes PRINT except inside quotes.
    const Listed cases[] = {
        {"10 PRINT \"é\";A:GOTO 10\n", "10 PRINT \"é\";A:GOTO 10\n"},
        {"10 GOTO10:GOSUB   20\n20 RETURN\n", "10 GOTO 10:GOSUB 20\n20 RETURN\n"},
        {"0 REM PRINT\r\n65529 ?\"?\"\r\n", "0 REM PRINT\n65529 PRINT\"?\"\n"},
        {"20 goto 10\n10 print\n", "10 PRINT\n20 GOTO 10\n"},
    };
    for (const Listed& c : cases) {
        boot_basic();
        ASSERT_EQ(basic_load(vg5000, parsed(c.text), false).message, 0);
        EXPECT_EQ(basic_listing_from_memory(vg5000), c.listed);
    }
}

TEST_F(BasicEntryTest, BadListingsAreRefusedWithTheirLineAndReason)
{
    struct Bad {
        std::string text;
        Msg message;
        int32_t line;
    };
    // 65530 is one above the highest number accepted. The lone \xE9 is é in Latin-1 but not valid
    // UTF-8, while ë is valid UTF-8 and is still refused, as is a tab.
    const Bad cases[] = {
        {"10 PRINT\nPRINT 2\n", Msg::basic_no_number, 2},
        {"10 PRINT\n\n65530 PRINT\n", Msg::basic_number_too_high, 3},
        {"10 PRINT \"" + std::string(kBasicListedLineMax, 'X') + "\"\n", Msg::basic_line_too_long,
         1},
        {"10 PRINT \"ë\"\n", Msg::basic_bad_character, 1},
        {"10 PRINT\n20 PRINT \"\xE9\"\n", Msg::basic_bad_character, 2},
        {"10 PRINT\t1\n", Msg::basic_bad_character, 1},
    };
    for (const Bad& c : cases) {
        BasicListing listing;
        const BasicRefusal r = basic_listing_parse(reinterpret_cast<const uint8_t*>(c.text.data()),
                                                   c.text.size(), listing);
        EXPECT_EQ(r.message, int32_t(c.message)) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        // The listing stays empty even when the lines before the refused one were good, so a
        // caller never gets half a listing.
        EXPECT_TRUE(listing.lines.empty());
    }

    // A listing larger than the RAM: BASIC refuses the line that does not fit, and the program
    // in memory stays as it was.
    ASSERT_EQ(basic_load(vg5000, parsed("10 PRINT \"KEPT\"\n"), false).message, 0);
    const ProgramState before = program_state();
    // 0x4000 bytes are the whole 16 KB chosen in SetUp, so the comparison also covers what lies
    // outside the program area.
    std::vector<uint8_t> ram_before(machine.ram, machine.ram + 0x4000);
    std::string big;
    for (int i = 1; i <= 200; ++i)
        big += std::to_string(i) + " PRINT \"" + std::string(100, 'A') + "\"\n";
    const BasicRefusal r = basic_load(vg5000, parsed(big), true);
    EXPECT_EQ(r.message, int32_t(Msg::basic_rom_refused));
    EXPECT_EQ(r.detail, "Sortie de mémoire"); // BASIC's own message, its prompt left out
    // Stored, each line takes about 109 bytes: link 2, number 2, token 1, space 1, quotes 2, the
    // 100 letters and a final zero. With the 13758 bytes free that the banner announces, about 126
    // lines fit. Line and BASIC number are the same here, as the numbers start at 1 without gaps.
    EXPECT_GT(r.line, 100);
    EXPECT_LT(r.line, 200);
    EXPECT_TRUE(program_state() == before);
    EXPECT_TRUE(std::equal(ram_before.begin(), ram_before.end(), machine.ram));

    // A line longer than the editor's whose tokens do not fit its buffer either.
    const BasicRefusal long_line =
        basic_load(vg5000, parsed("10 PRINT\n20 REM " + std::string(400, 'R') + "\n"), false);
    // The parser lets this line through, as its own limit is higher; the refusal comes from the
    // load.
    EXPECT_EQ(long_line.message, int32_t(Msg::basic_line_too_long));
    EXPECT_EQ(long_line.line, 2);
    EXPECT_TRUE(program_state() == before);
}

// The printer file's lines (LLIST starts a new one after 132 columns), as text.
std::vector<std::string> printed_lines(const std::string& printed)
{
    std::vector<std::string> physical;
    std::string line;
    for (const char c : printed) {
        // A line is stored only when its CR arrives, so characters after the last CR are not
        // returned; line feeds are dropped.
        if (c == '\r') {
            physical.push_back(line);
            line.clear();
        } else if (c != '\n') {
            line += basic_code_text(static_cast<uint8_t>(c));
        }
    }
    return physical;
}

TEST_F(BasicEntryTest, TheGamesRecordingsComeOutAsLlistPrintsThem)
{
    TARVIK_REQUIRE_SHARED(shared_path("tapes/mabool.k7"));
    std::ifstream in(shared_path("tapes/mabool.k7"), std::ios::binary);
    const std::vector<uint8_t> k7((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const std::vector<K7Recording> recordings = k7_recordings(k7);
    ASSERT_EQ(recordings.size(), 2u);
    ScratchDir dir;
    // Points the data files at the scratch directory, so the printout is written and read there.
    // It is a global, hence the clear at the end of the test.
    start_dir = dir.path + "/";
    for (const K7Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.type, kTapeTypeBasic);
        const std::string text = basic_program_text(machine.rom, r.data.data(), r.data.size());
        // Entered from its text, the program is the tape's, byte for byte.
        boot_basic();
        ASSERT_EQ(basic_load(vg5000, parsed(text), false).message, 0);
        std::vector<uint8_t> program = basic_program_in_memory(vg5000);
        // The recording may hold bytes beyond the program. Only the program's length is compared,
        // and this check keeps std::equal, which is not given the end of its second range, inside
        // the recording.
        ASSERT_LE(program.size(), r.data.size());
        EXPECT_TRUE(std::equal(program.begin(), program.end(), r.data.begin()));

        // Removes the previous recording's printout, so the file read below holds this listing
        // alone.
        std::remove(data_file(kPrinterFileName).c_str());
        const std::string llist = "LLIST\r";
        type_codes(std::vector<uint8_t>(llist.begin(), llist.end()));
        run_emulated_ms(20000);
        // Closing comes before reading, so that the whole printout is in the file.
        printer_close(printer_port, *vg5000.front_end);
        std::ifstream printed_file(data_file(kPrinterFileName), std::ios::binary);
        const std::string printed((std::istreambuf_iterator<char>(printed_file)),
                                  std::istreambuf_iterator<char>());
        std::vector<std::string> expected;
        // The text has to end with a newline: end + 1 then equals its size and the loop stops.
        for (size_t at = 0, end = 0; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            expected.push_back(text.substr(at, end - at));
        }
        // Each line of the text is the printer's next lines joined, cut at 132 columns.
        const std::vector<std::string> got = printed_lines(printed);
        size_t next = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            std::string joined;
            // A line of 300 characters is printed as 132, 132 and 36, and the short piece ends the
            // joining. One of exactly 264 has no short piece, so the length check stops it from
            // swallowing the next line.
            do {
                ASSERT_LT(next, got.size()) << "line " << i + 1;
                joined += got[next];
            } while (got[next++].size() == kPrinterColumns && joined.size() < expected[i].size());
            // A mismatch stops the test here, because next would no longer point at the start of
            // the following line.
            ASSERT_EQ(joined, expected[i]) << "line " << i + 1;
        }
    }
    start_dir.clear();
}

} // namespace
