// Keyboard simulation: bursts, skipped and converted bytes, the RAM byte at 0x47FE, the wait
// bound; first against a small program standing in for the ROM, then with the BASIC ROM.
#include "devices/key_sim.h"
#include "system/key_sim_steps.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/printer.h"
#include "ef9345/screen_text.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/basic_boot.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

int presents;              // screen_present calls
std::vector<int> warnings; // messages posted through post_warning

// Counts the presentations and keeps the warnings.
const FrontEnd kCountingFrontEnd = {
    nullptr,
    [](void*) { ++presents; },
    kSilentFrontEnd.status_update,
    [](void*, Msg message) { warnings.push_back(static_cast<int>(message)); },
    kSilentFrontEnd.refresh,
    kSilentFrontEnd.ask_user,
    kSilentFrontEnd.post_notice,
};

void install_front_end()
{
    presents = 0;
    warnings.clear();
    front_end = &kCountingFrontEnd;
}

uint8_t& ram_at(uint16_t address)
{
    return machine.ram[address - kRamBase];
}

// ---- Against a stand-in ROM --------------------------------------------------------------

// The stand-in: a loop that stores the byte at 0x47FE and then the key returned by the
// scan routine at 0x02A7, in pairs from 0x5000 on. The scan routine itself spins forever, so
// only the simulation makes it return.
uint8_t fake_rom[kRomSize];
// clang-format off
constexpr uint8_t kLoop[] = {
    0x21, 0x00, 0x50,   // 0000 LD HL,5000h
    0x3A, 0xFE, 0x47,   // 0003 LD A,(47FEh)
    0x77,               // 0006 LD (HL),A
    0x23,               // 0007 INC HL
    0xCD, 0xA7, 0x02,   // 0008 CALL 02A7h
    0x77,               // 000B LD (HL),A
    0x23,               // 000C INC HL
    0x18, 0xF4,         // 000D JR 0003h
};
// clang-format on
constexpr uint8_t kKeptByte = 0x5A; // what 0x47FE holds between steps

// Both ways of typing: an image whose scan is not trapped (single steps until PC = 0x02A7) and
// one whose scan starts as BASIC 1.1's and gets the trap (then loops: LD BC,0787h, JR 02A7h).
class KeySimLoop : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        install_front_end();
        std::memset(fake_rom, 0, sizeof fake_rom);
        std::memcpy(fake_rom, kLoop, sizeof kLoop);
        if (GetParam()) {
            const uint8_t scan[] = {0x01, 0x87, 0x07, 0x18, 0xFB};
            std::memcpy(fake_rom + 0x02A7, scan, sizeof scan);
            EXPECT_TRUE(key_sim_patch(fake_rom));
            EXPECT_EQ(fake_rom[0x02A7], 0xED);
            EXPECT_EQ(fake_rom[0x02A8], 0xFE);
        } else {
            fake_rom[0x02A7] = 0x18; // JR $
            fake_rom[0x02A8] = 0xFE;
            EXPECT_FALSE(key_sim_patch(fake_rom));
        }
        fake_rom[0x02EE] = 0xC9; // RET
        machine.rom = fake_rom;
        machine.ram_top = kRamTopStandard;
        machine_map_memory(machine, cpu);
        std::memset(machine.ram, 0, sizeof machine.ram);
        machine.irq_period = 80000;
        machine.line_period = 2580;
        machine.blink_period = 2000000;
        machine.irq_cycles = machine.line_cycles = machine.line_number = machine.blink_cycles = 0;
        z80_reset(cpu);
        cpu.SP = 0x7000;
        ram_at(kKeySimSavedByte) = kKeptByte;
        key_sim_stop(key_sim, run_state, machine);
        key_sim.burst = 256;
    }
    void TearDown() override
    {
        key_sim_stop(key_sim, run_state, machine);
        machine.rom = machine.rom_images[0];
        machine_map_memory(machine, cpu);
        front_end = &kSilentFrontEnd;
    }

    void type(const std::vector<uint8_t>& bytes)
    {
        key_sim_from_text(key_sim, run_state, bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    // One step, checking the state it leaves and that 0x47FE got its value back.
    void step(KeySimState expected_state)
    {
        key_sim_step(vg5000);
        EXPECT_EQ(run_state.key_sim_state, expected_state);
        EXPECT_EQ(ram_at(kKeySimSavedByte), kKeptByte);
    }

    // What the loop read at 0x47FE before each key: 0 before every one (a step clears it
    // first), 0 before each but the first (a window clears it when it types the first), or
    // not looked at (single steps inside windows: the machine runs between them and reads its
    // own byte).
    enum class Reads { all_cleared, first_not_cleared, unchecked };

    // The keys the loop received, after letting it store the last one.
    std::vector<uint8_t> received(Reads reads = Reads::all_cleared)
    {
        for (int i = 0; i < 100 && cpu.PC != kKeyScanEntry; ++i)
            run_cycles(vg5000, 1);
        std::vector<uint8_t> keys;
        for (uint16_t a = 0x5000; a + 1 < cpu.HL; a += 2) {
            if (reads == Reads::all_cleared || (reads == Reads::first_not_cleared && a != 0x5000)) {
                EXPECT_EQ(ram_at(a), 0) << "0x47FE during the step, before key " << keys.size();
            }
            keys.push_back(ram_at(a + 1));
        }
        return keys;
    }
};

TEST_P(KeySimLoop, LinesEndBurstsAndLineFeedsAreSkipped)
{
    type({'A', 'B', 0x0D, 0x0A, 'C', 0x0D, 0x0A});
    EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
    step(KeySimState::text_left);
    EXPECT_EQ(presents, 1);
    step(KeySimState::text_left);
    EXPECT_EQ(presents, 2);
    step(KeySimState::none); // finds the end: no redraw
    EXPECT_EQ(presents, 2);
    EXPECT_TRUE(key_sim.text.empty());
    EXPECT_EQ(received(), (std::vector<uint8_t>{'A', 'B', 0x0D, 'C', 0x0D}));
    step(KeySimState::none); // nothing left: nothing runs
    EXPECT_TRUE(warnings.empty());
}

TEST_P(KeySimLoop, LineFeedAloneEndsALine)
{
    type({'A', 0x0A, 'B', 0x0A, 0x0A}); // Unix line ends, one empty line
    while (run_state.key_sim_state == KeySimState::text_left)
        key_sim_step(vg5000);
    EXPECT_EQ(received(), (std::vector<uint8_t>{'A', 0x0D, 'B', 0x0D, 0x0D}));
}

TEST_P(KeySimLoop, BurstOfOneTypesOneCharacterPerStep)
{
    key_sim.burst = 1;
    type({'1', 0x09, '2', 0x0D});
    for (int i = 1; i <= 3; ++i) {
        step(KeySimState::text_left);
        EXPECT_EQ(presents, i);
    }
    step(KeySimState::none);
    EXPECT_EQ(received(), (std::vector<uint8_t>{'1', '2', 0x0D}));
}

TEST_P(KeySimLoop, ConvertedSkippedAndZeroBytes)
{
    // The 15 Windows-1252 letters and signs with VG5000 codes, a zero, control bytes and high
    // bytes without a code; the text has no final carriage return, so no RETURN is typed.
    type({0xA3, 0xBD, 0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEE, 0xEF, 0xF4,
          0xF6, 0xF9, 0xFB, 0x00, 0x01, 0x10, 0x80, 0xC9, 0xFF, 0x11, 'z',  0x7F});
    step(KeySimState::none);
    EXPECT_EQ(received(),
              (std::vector<uint8_t>{0x1C, 0x1D, 0x17, 0x18, 0x15, 0x19, 0x12, 0x1B, 0x65, 0x11,
                                    0x14, 0x1A, 0x5F, 0x13, 0x16, ' ', 0x11, 'z', 0x7F}));
}

TEST_P(KeySimLoop, StopAndReplaceTakeEffectAtOnce)
{
    key_sim.burst = 1;
    type({'A', 'B', 'C'});
    step(KeySimState::text_left);
    type({'X', 'Y'}); // replaces what is left; starts at its beginning
    step(KeySimState::text_left);
    key_sim_stop(key_sim, run_state, machine);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_TRUE(key_sim.text.empty());
    step(KeySimState::none);
    EXPECT_EQ(received(), (std::vector<uint8_t>{'A', 'X'}));
}

TEST_P(KeySimLoop, TextFile)
{
    ScratchDir dir;
    write_file("listing.txt", {'1', '0', 0x00, 'P', 0x0D, 0x0A});
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", "listing.txt");
    key_sim_from_file(key_sim, run_state);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
    EXPECT_EQ(key_sim.text, (std::vector<uint8_t>{'1', '0', ' ', 'P', 0x0D, 0x0A, 0x00}));
    step(KeySimState::text_left);
    EXPECT_EQ(received(), (std::vector<uint8_t>{'1', '0', ' ', 'P', 0x0D}));

    // Unreadable: missing, a directory, empty. No text; the next step ends the typing.
    std::filesystem::create_directory("folder.txt");
    write_file("empty.txt", {});
    for (const char* path : {"missing.txt", "folder.txt", "empty.txt", ""}) {
        SCOPED_TRACE(path);
        std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", path);
        key_sim_from_file(key_sim, run_state);
        EXPECT_TRUE(key_sim.text.empty());
        EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
        step(KeySimState::none);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_P(KeySimLoop, WaitIsBoundedWhenTheScanIsNeverCalled)
{
    fake_rom[0] = 0x18; // JR $: the program never reaches the keyboard scan
    fake_rom[1] = 0xFE;
    type({'A', 'B', 0x0D});
    step(KeySimState::none);
    EXPECT_EQ(warnings, std::vector<int>{static_cast<int>(kKeySimWarning)});
    EXPECT_TRUE(key_sim.text.empty());
    EXPECT_EQ(cpu.PC, 0x0000);
}

TEST_P(KeySimLoop, WindowsAroundTheMachinesOwnRunType)
{
    // The desktop way: the timer opens a window, runs the machine, closes it. An untrapped
    // image is typed by a whole step inside key_sim_begin instead.
    type({'A', 'B', 0x0D, 0x0A, 'C'});
    int windows = 0;
    while (run_state.key_sim_state == KeySimState::text_left && windows < 100) {
        key_sim_begin(vg5000);
        for (int i = 0; i < 50; ++i)
            run_cycles(vg5000, 181);
        key_sim_end(vg5000);
        EXPECT_EQ(ram_at(kKeySimSavedByte), kKeptByte);
        ++windows;
    }
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_EQ(received(GetParam() ? Reads::first_not_cleared : Reads::unchecked),
              (std::vector<uint8_t>{'A', 'B', 0x0D, 'C'}));
    EXPECT_EQ(key_sim_typed(key_sim), 4);
    EXPECT_TRUE(warnings.empty());
    EXPECT_LE(windows, 2) << "the whole text is typed in one window";
}

TEST_P(KeySimLoop, BurstOfOneTypesOneCharacterPerWindow)
{
    key_sim.burst = 1;
    type({'X', 'Y', 'Z'});
    EXPECT_EQ(key_sim_total(key_sim), 3);
    for (int n = 1; n <= 3; ++n) {
        key_sim_begin(vg5000);
        for (int i = 0; i < 50; ++i)
            run_cycles(vg5000, 181);
        key_sim_end(vg5000);
        EXPECT_EQ(key_sim_typed(key_sim), n);
    }
    key_sim_begin(vg5000); // finds the end
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_EQ(received(GetParam() ? Reads::first_not_cleared : Reads::unchecked),
              (std::vector<uint8_t>{'X', 'Y', 'Z'}));
}

std::string scan_name(const ::testing::TestParamInfo<bool>& param)
{
    return param.param ? "Trapped" : "SingleSteps";
}

INSTANTIATE_TEST_SUITE_P(Scan, KeySimLoop, ::testing::Values(false, true), scan_name);

TEST(KeySimFile, OverTheLimitIsRefusedAndTypesNothing)
{
    ScratchDir dir;
    {
        std::FILE* f = std::fopen("big.txt", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, kKeySimMaxFile, SEEK_SET), 0); // one byte over, sparse
        std::fputc('A', f);
        std::fclose(f);
    }
    write_file("limit.txt", std::vector<uint8_t>(16, 'B'));
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", "big.txt");
    EXPECT_EQ(key_sim_from_file(key_sim, run_state), KeySimFile::too_large);
    EXPECT_TRUE(key_sim.text.empty());
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", "missing.txt");
    EXPECT_EQ(key_sim_from_file(key_sim, run_state), KeySimFile::unreadable);
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", "limit.txt");
    EXPECT_EQ(key_sim_from_file(key_sim, run_state), KeySimFile::read);
    EXPECT_EQ(key_sim_total(key_sim), 16);
    key_sim_stop(key_sim, run_state, machine);
}

// The bytes this process has read so far (the kernel's count).
long long bytes_read_so_far()
{
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (f == nullptr)
        return -1;
    long long rchar = -1;
    if (std::fscanf(f, "rchar: %lld", &rchar) != 1)
        rchar = -1;
    std::fclose(f);
    return rchar;
}

// A regular file says its size: a 4 GB text is refused without reading it.
TEST(KeySimFile, AHugeFileIsRefusedBeforeItIsRead)
{
    ScratchDir dir;
    {
        std::FILE* f = std::fopen("huge.txt", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), 4LL << 30), 0); // sparse: no room taken
        std::fclose(f);
    }
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", "huge.txt");
    const long long before = bytes_read_so_far();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    EXPECT_EQ(key_sim_from_file(key_sim, run_state), KeySimFile::too_large);
    EXPECT_LT(bytes_read_so_far() - before, 1 << 20);
    EXPECT_TRUE(key_sim.text.empty());
}

// ---- With the BASIC ROM --------------------------------------------------------------------

class KeySimBasic : public ::testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override
    {
        install_front_end();
        key_sim_stop(key_sim, run_state, machine);
        key_sim.burst = 256;
    }
    void TearDown() override
    {
        key_sim_stop(key_sim, run_state, machine);
        front_end = &kSilentFrontEnd;
    }

    static void run_seconds(int seconds)
    {
        for (int i = 0; i < seconds * 22050; ++i)
            run_cycles(vg5000, 181);
    }

    // Types `text` to the end, as the main timer would, then lets the machine run on.
    void type_text(const std::string& text, int seconds_after)
    {
        key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int32_t>(text.size()));
        for (int steps = 0; run_state.key_sim_state == KeySimState::text_left && steps < 1000;
             ++steps) {
            const uint8_t kept = machine.ram[kKeySimSavedByte - kRamBase];
            key_sim_step(vg5000);
            ASSERT_EQ(machine.ram[kKeySimSavedByte - kRamBase], kept);
        }
        ASSERT_EQ(run_state.key_sim_state, KeySimState::none);
        run_seconds(seconds_after);
    }

    static std::string screen()
    {
        std::string all;
        for (const std::string& row : screen_text_rows(ef9345))
            all += row + "|\n";
        return all;
    }

    // The screen rows without column 0 (the BASIC's margin) and without trailing spaces.
    static std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (std::string row : screen_text_rows(ef9345)) {
            row.erase(0, 1);
            row.erase(row.find_last_not_of(' ') + 1);
            out.push_back(row);
        }
        return out;
    }

    // True when `lines` are shown on consecutive screen rows.
    static bool shows(const std::vector<std::string>& lines)
    {
        const std::vector<std::string> r = rows();
        for (size_t top = 0; top + lines.size() <= r.size(); ++top)
            if (std::equal(lines.begin(), lines.end(), r.begin() + top))
                return true;
        return false;
    }
};

TEST_F(KeySimBasic, TypedProgramListsAndRuns)
{
    TARVIK_BOOT_BASIC();
    type_text("10 FOR I=1 TO 3\r\n20 PRINT I*7\r\n30 NEXT I\r\nLIST\r\n", 1);
    EXPECT_TRUE(shows({"LIST", "10 FOR I=1 TO 3", "20 PRINT I*7", "30 NEXT I", "Ok!"})) << screen();
    type_text("RUN\r", 2);
    EXPECT_TRUE(shows({"RUN", " 7", " 14", " 21", "Ok!"})) << screen();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(KeySimBasic, AccentedBytesArriveAsTheirCodes)
{
    TARVIK_BOOT_BASIC();
    key_sim.burst = 1;
    type_text("PRINT ASC(\"\xE9\");ASC(\"\xF9\")\r", 1);
    EXPECT_TRUE(shows({" 18 19", "Ok!"})) << screen();
}

TEST_F(KeySimBasic, ProgramThatNeverReadsTheKeyboardEndsTheTyping)
{
    TARVIK_BOOT_BASIC();
    const uint16_t loop = 0x7000; // DI, then JR $ in RAM
    machine.ram[loop - kRamBase] = 0xF3;
    machine.ram[loop + 1 - kRamBase] = 0x18;
    machine.ram[loop + 2 - kRamBase] = 0xFE;
    cpu.PC = loop;
    cpu.iff &= static_cast<uint8_t>(~HALTED); // leave the ROM's idle HALT for good
    const uint8_t kept = machine.ram[kKeySimSavedByte - kRamBase];
    const char text[] = "PRINT 1\r";
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text), 8);
    key_sim_step(vg5000);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_EQ(warnings, std::vector<int>{static_cast<int>(kKeySimWarning)});
    EXPECT_EQ(machine.ram[kKeySimSavedByte - kRamBase], kept);
    EXPECT_EQ(cpu.PC, loop + 1);
}

TEST_F(KeySimBasic, TheScanIsTrappedOnlyWhereBasicHasIt)
{
    TARVIK_BOOT_BASIC();
    EXPECT_EQ(mem_read(cpu, kKeyScanEntry), 0xED);
    EXPECT_EQ(mem_read(cpu, kKeyScanEntry + 1), 0xFE);
    EXPECT_EQ(mem_read(cpu, kKeyScanEntry + 2), 0x07);
    // The trap does the scan's first instruction when it types nothing.
    cpu.PC = kTrapKeyScan;
    cpu.BC = 0;
    key_sim_trap(key_sim, run_state, machine, cpu);
    EXPECT_EQ(cpu.BC, 0x0787);
    EXPECT_EQ(cpu.PC, 0x02AA);
}

TEST_F(KeySimBasic, TextTypedDuringLlistWaitsForTheInputLine)
{
    // LLIST calls the keyboard scan after every character it prints (its pause and break
    // check); the text after LLIST must reach the line editor once the listing is printed.
    TARVIK_BOOT_BASIC();
    start_dir = dir.path + "/";
    type_text("10 PRINT 1\r20 PRINT 2\rLLIST\rPRINT 6*7;\"DONE\"\r", 2);
    EXPECT_TRUE(shows({"LLIST", "Ok!", "PRINT 6*7;\"DONE\"", " 42DONE", "Ok!"})) << screen();
    EXPECT_TRUE(warnings.empty());
    printer_close(printer_port, *vg5000.front_end);
    start_dir.clear();
    const std::vector<uint8_t> printed = read_file(dir.path + "/tarvik-printer.txt");
    EXPECT_EQ(std::string(printed.begin(), printed.end()).substr(0, 10), "10 PRINT 1");
}

TEST_F(KeySimBasic, PastedCloadListRunWorksInOneText)
{
    TARVIK_BOOT_BASIC();
    const std::string k7 = dir.path + "/prog.k7";
    ASSERT_TRUE(tape_load_path(vg5000, k7.c_str()));
    tape.write_protected = false;
    type_text("10 FOR I=1 TO 3\r20 PRINT I*11;\"Z\"\r30 NEXT I\rCSAVE\"P\"\r", 2);
    ASSERT_GT(tape.length, 30);
    boot_basic(); // writes the tape back, mounts it again from the start, RAM cleared
    type_text("CLOAD\"P\"\rLIST\rRUN\r", 3);
    EXPECT_TRUE(shows({"RUN", " 11Z", " 22Z", " 33Z", "Ok!"})) << screen();
    EXPECT_TRUE(shows({"10 FOR I=1 TO 3", "20 PRINT I*11;\"Z\"", "30 NEXT I", "Ok!"})) << screen();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(KeySimBasic, ALongListingIsTypedWhole)
{
    // 300 lines, about 13 KB, in 32 KB of RAM; the last line is checked with LIST.
    config.ram_expansion = 1;
    machine_select_ram(machine, cpu, config);
    TARVIK_BOOT_BASIC();
    std::string listing;
    for (int line = 1; line <= 300; ++line)
        listing += std::to_string(line * 10) + " PRINT \"LINE " + std::to_string(line * 10) +
                   " OF THE LISTING\";A*" + std::to_string(line) + ";B$\r\n";
    ASSERT_GT(listing.size(), 13000u);
    type_text(listing, 0);
    type_text("LIST 3000\r", 1);
    EXPECT_TRUE(shows({"LIST 3000", "3000 PRINT \"LINE 3000 OF THE LISTING\";A", "*300;B$", "Ok!"}))
        << screen();
    EXPECT_EQ(key_sim_typed(key_sim), 10);
    EXPECT_TRUE(warnings.empty());
    config.ram_expansion = 0;
    machine_select_ram(machine, cpu, config);
}

TEST_F(KeySimBasic, LprintGoesToThePrinterFile)
{
    TARVIK_BOOT_BASIC();
    start_dir = dir.path + "/";
    type_text("LPRINT \"HELLO\";12\r", 1);
    const std::vector<uint8_t> printed = read_file(dir.path + "/tarvik-printer.txt");
    const std::string text(printed.begin(), printed.end());
    EXPECT_EQ(text, "HELLO 12\r");
    printer_close(printer_port, *vg5000.front_end);
    start_dir.clear();
}

} // namespace
