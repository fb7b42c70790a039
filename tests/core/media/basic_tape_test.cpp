// Tapes and snapshots with the real BASIC 1.1: a program saved with CSAVE and loaded back with
// CLOAD, the sample game loaded from its tape, and a snapshot taken while a program runs.
#include <algorithm>
#include <cctype>

#include "devices/key_sim.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_text.h"
#include "machine/machine.h"
#include "sound_tape_fixture.h"
#include "support/basic_boot.h"
#include "support/storage_fixture.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "z80/z80.h"

using namespace storage_test;

namespace {

std::string screen_rows_text()
{
    std::string all;
    for (const std::string& row : screen_text_rows(ef9345))
        all += row + "|\n";
    return all;
}

bool on_screen(const std::string& text)
{
    return screen_rows_text().find(text) != std::string::npos;
}

// Whether video memory holds `text` as consecutive character codes, in the built-in set or as
// the user-defined characters of the same codes (bit 7 set), which the game draws its texts in.
bool in_video_memory(const std::string& text)
{
    const uint8_t* begin = ef9345.vram;
    const uint8_t* end = ef9345.vram + kVramSize;
    return std::search(begin, end, text.begin(), text.end(), [](uint8_t code, char c) {
               return (code & 0x7F) == static_cast<uint8_t>(c);
           }) != end;
}

// The largest number printed on its own on a screen row (the BASIC prints " 123").
long largest_number_shown()
{
    long largest = -1;
    for (const std::string& row : screen_text_rows(ef9345)) {
        const size_t first = row.find_first_not_of(' ', 1);
        if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(row[first])))
            continue;
        const size_t end = row.find_first_not_of("0123456789", first);
        if (row.find_first_not_of(' ', end) != std::string::npos)
            continue;
        largest = std::max(largest, std::stol(row.substr(first, end - first)));
    }
    return largest;
}

// The sound tape tests' fixture: storage and BASIC typing (no sound tape is mounted here).
using BasicTapeTest = sound_test::SoundTapeTest;

TEST_F(BasicTapeTest, ProgramSavedWithCsaveLoadsBackWithCload)
{
    TARVIK_LOAD_BASIC_ROM();
    boot_basic();
    ASSERT_TRUE(tape_load_path(vg5000, file("prog.k7").c_str()));
    tape.write_protected = false;
    type("10 FOR I=1 TO 3\r20 PRINT I*7;\"X\"\r30 NEXT I\rRUN\r", 1000);
    ASSERT_TRUE(on_screen(" 21X")) << screen_rows_text();
    type("CSAVE\"PROG\"\r", 2000);
    ASSERT_GT(tape.length, 42);
    EXPECT_TRUE(tape.modified);
    const std::vector<std::string> files = tape_list_files(tape);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(0, 12), "0000 : PROG\t");

    // The reset writes the tape back and mounts it again from the start, with RAM cleared.
    boot_basic();
    EXPECT_EQ(read_file(file("prog.k7")).size(), size_t(tape.length));
    EXPECT_FALSE(tape.modified);
    EXPECT_EQ(tape.position, 0);
    EXPECT_FALSE(on_screen(" 21X"));
    type("CLOAD\"PROG\"\r", 2000);
    EXPECT_GT(tape.position, 42);
    type("RUN\r", 1000);
    EXPECT_TRUE(on_screen(" 7X")) << screen_rows_text();
    EXPECT_TRUE(on_screen(" 14X")) << screen_rows_text();
    EXPECT_TRUE(on_screen(" 21X")) << screen_rows_text();
    EXPECT_TRUE(seen.warnings.empty());
}

TEST_F(BasicTapeTest, SampleGameShowsItsTitleScreen)
{
    TARVIK_LOAD_BASIC_ROM();
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    boot_basic();
    ASSERT_TRUE(tape_load_path(vg5000, k7.c_str()));
    EXPECT_EQ(tape_list_files(tape),
              (std::vector<std::string>{"0000 : MABOOL\t20", "0014 : MAIN\t20"}));
    type("CLOAD\"MABOOL\"\r", 3000);
    EXPECT_FALSE(in_video_memory("PRESS FIRE"));
    type("RUN\r", 0);
    bool title = false;
    for (int half_seconds = 0; half_seconds < 60 && !title; half_seconds++) {
        run_emulated_ms(500);
        title = in_video_memory("PRESS FIRE") && in_video_memory("BAPTISTE BIDEAUX (c)2022.");
    }
    EXPECT_TRUE(title) << screen_rows_text();
    EXPECT_FALSE(tape.modified);
}

TEST_F(BasicTapeTest, SnapshotOfARunningProgramRestoresAndGoesOn)
{
    TARVIK_LOAD_BASIC_ROM();
    boot_basic();
    mount("running.k7", {1, 2, 3, 4});
    tape_set_position(vg5000, 2);
    type("10 I=I+1\r20 PRINT I\r30 GOTO 10\rRUN\r", 1000);
    const long before = largest_number_shown();
    ASSERT_GT(before, 0) << screen_rows_text();

    ASSERT_TRUE(snapshot_save(vg5000, file("running.mrx").c_str()));
    const std::vector<uint8_t> ram(machine.ram, machine.ram + kRamSize);
    const std::vector<uint8_t> vram(ef9345.vram, ef9345.vram + kVramSize);
    Z80Cpu registers = cpu;
    const std::vector<uint8_t> regs = {ef9345.reg[0], ef9345.reg[1], ef9345.reg[2], ef9345.reg[3],
                                       ef9345.reg[4], ef9345.reg[5], ef9345.reg[6], ef9345.reg[7],
                                       ef9345.tgs,    ef9345.mat,    ef9345.pat,    ef9345.dor,
                                       ef9345.ror,    ef9345.status};

    run_emulated_ms(1000); // the machine moves on, then is put back
    tape_set_position(vg5000, 0);
    ASSERT_EQ(snapshot_load(vg5000, file("running.mrx").c_str()), kSnapshotLoaded);
    EXPECT_TRUE(std::vector<uint8_t>(machine.ram, machine.ram + kRamSize) == ram);
    EXPECT_TRUE(std::vector<uint8_t>(ef9345.vram, ef9345.vram + kVramSize) == vram);
    EXPECT_EQ(std::memcmp(&cpu, &registers, Z80_SNAPSHOT_BYTES), 0);
    EXPECT_EQ(regs, (std::vector<uint8_t>{ef9345.reg[0], ef9345.reg[1], ef9345.reg[2],
                                          ef9345.reg[3], ef9345.reg[4], ef9345.reg[5],
                                          ef9345.reg[6], ef9345.reg[7], ef9345.tgs, ef9345.mat,
                                          ef9345.pat, ef9345.dor, ef9345.ror, ef9345.status}));
    EXPECT_EQ(std::vector<uint8_t>(tape.data, tape.data + tape.length),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(tape.position, 2);
    EXPECT_EQ(largest_number_shown(), before);

    run_emulated_ms(1000);
    EXPECT_GT(largest_number_shown(), before) << screen_rows_text();
    EXPECT_FALSE(on_screen("Ok!")) << screen_rows_text(); // still running, not back at the prompt
}

} // namespace
