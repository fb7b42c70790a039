// Snapshots without the ROM: the block layout, a save/restore round trip, damaged files refused
// with the machine untouched, the restored modified tape that waits for confirmation, and the
// numbered files of F11, F8 and F12.
#include <cstdio>
#include <filesystem>

#include "devices/display.h"
#include "devices/key_sim.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/numbered_name.h"
#include "media/start_dir.h"
#include "media/tape_signal.h"
#include "media/wav_tape.h"
#include "support/storage_fixture.h"
#include "support/test_machine.h"
#include "system/scheduler.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "z80/z80.h"

using namespace storage_test;

namespace {

// Everything a snapshot holds, and the tape's bytes, in named parts (the names say what differs).
using State = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Copies the bytes, so a state taken earlier does not follow later changes to the machine.
std::vector<uint8_t> bytes_of(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    // Pointers do not convert to bytes, so these braces select the constructor that takes a range,
    // not a list of two elements.
    return {b, b + n};
}

State machine_state()
{
    State s;
    s.emplace_back("ram", bytes_of(machine.ram, kRamSize));
    s.emplace_back("ram_top", bytes_of(&machine.ram_top, 4));
    s.emplace_back("vram", bytes_of(ef9345.vram, kVramSize));
    s.emplace_back("cpu", bytes_of(&cpu, Z80_SNAPSHOT_BYTES));
    s.emplace_back("ef9345 registers", std::vector<uint8_t>{ef9345.reg, ef9345.reg + 8});
    s.emplace_back("ef9345 indirect and status",
                   std::vector<uint8_t>{ef9345.tgs, ef9345.mat, ef9345.pat, ef9345.dor, ef9345.ror,
                                        ef9345.status});
    s.emplace_back("palette", bytes_of(screen.palette, sizeof screen.palette));
    const int32_t values[] = {text_language,       config.rom_version,  config.ram_expansion,
                              config.cpu_khz,      config.tape_audible, display.zoom_width,
                              display.zoom_height, display.full_screen};
    s.emplace_back("settings and full screen", bytes_of(values, sizeof values));
    const int32_t unit[] = {tape.mounted, tape.length, tape.position, tape.write_protected,
                            tape.modified};
    s.emplace_back("tape fields", bytes_of(unit, sizeof unit));
    s.emplace_back("tape path", bytes_of(tape.path, std::strlen(tape.path)));
    s.emplace_back("tape bytes",
                   bytes_of(tape.data, tape.data != nullptr ? size_t(tape.length) : 0));
    s.emplace_back("text path", bytes_of(key_sim.text_path, std::strlen(key_sim.text_path)));
    return s;
}

// The names of the parts that differ; empty when the states are the same.
std::vector<std::string> differences(const State& a, const State& b)
{
    // Walks the parts of a and takes the part of b at the same index, so b needs at least as many.
    std::vector<std::string> names;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].second != b[i].second)
            names.push_back(a[i].first);
    return names;
}

// Fills every field a snapshot holds with values depending on `seed`.
void set_pattern(int seed)
{
    for (int i = 0; i < kRamSize; i++)
        machine.ram[i] = uint8_t(i * 7 + seed);
    for (int i = 0; i < kVramSize; i++)
        ef9345.vram[i] = uint8_t(i * 13 + seed);
    machine.ram_top = seed % 2 ? 0xBFFF : 0xFFFF;
    machine_map_memory(machine, cpu);
    config.ram_expansion = seed % 2 ? 1 : 2;
    cpu.AF = uint16_t(0x1234 + seed);
    cpu.BC = 0x2345;
    cpu.DE = 0x3456;
    cpu.HL = 0x4567;
    cpu.IX = 0x5678;
    cpu.IY = 0x6789;
    cpu.PC = uint16_t(0x4100 + seed);
    cpu.SP = 0x7FF0;
    cpu.AF_alt = 0x0102;
    cpu.BC_alt = 0x0304;
    cpu.DE_alt = 0x0506;
    cpu.HL_alt = 0x0708;
    cpu.iff = IFF1 | IM1 | IFF2;
    cpu.I = uint8_t(0x30 + seed);
    cpu.R = 0x85;
    for (int i = 0; i < 8; i++)
        ef9345.reg[i] = uint8_t(0x10 + i + seed);
    ef9345.tgs = uint8_t(0x10 + seed);
    ef9345.mat = 0x08;
    ef9345.pat = 0x67;
    ef9345.dor = 0x13;
    ef9345.ror = uint8_t(0x08 + seed);
    ef9345.status = 0x04;
    for (int i = 0; i < 16; i++)
        screen.palette[i] = uint32_t(0x00102030 * i + seed);
    text_language = seed % 2;
    config.rom_version = 1 - seed % 2;
    config.cpu_khz = 3000 + seed;
    display.zoom_width = 150 + seed;
    display.zoom_height = 120 + seed;
    config.tape_audible = seed % 2 == 1;
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "/texts/listing%d.txt", seed);
}

// Copies through memcpy because many offsets are not multiples of 4, for example 65797. The value
// is taken in the byte order of the host.
int32_t get_i32(const std::vector<uint8_t>& f, size_t at)
{
    int32_t v;
    std::memcpy(&v, &f[at], 4);
    return v;
}

void put_i32(std::vector<uint8_t>& f, size_t at, int32_t v)
{
    std::memcpy(&f[at], &v, 4);
}

class SnapshotTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        display.full_screen = false;
        last_snapshot.clear();
        run_state.paused = false;
        key_sim.text_path[0] = '\0';
        // No image counts as loaded, so that a reset keeps the ROM version a snapshot holds
        // (with only one image loaded, the machine switches to it).
        machine.rom_usable[0] = machine.rom_usable[1] = false;
    }

    // A snapshot of pattern 1 with a modified 1000-byte tape read from "snap.k7".
    std::vector<uint8_t> make_snapshot(const char* name)
    {
        set_pattern(1);
        std::vector<uint8_t> k7(1000);
        for (size_t i = 0; i < k7.size(); i++)
            k7[i] = uint8_t(i * 3);
        mount("snap.k7", k7);
        tape.position = 990;
        cpu_write_tape(0xEE);
        EXPECT_TRUE(snapshot_save(vg5000, file(name).c_str()));
        return read_file(file(name));
    }

    static void cpu_write_tape(uint8_t value)
    {
        const uint16_t pc = cpu.PC;
        const uint8_t a = cpu.A;
        cpu.PC = 0x3AAB;
        cpu.A = value;
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        cpu.PC = pc;
        cpu.A = a;
    }
};

TEST_F(SnapshotTest, BlocksLieAtTheirOffsets)
{
    const std::vector<uint8_t> f = make_snapshot("layout.mrx");
    ASSERT_EQ(f.size(), 66349u + 1000u);
    struct Int {
        size_t offset;
        int32_t value;
    };
    const Int ints[] = {
        {0, 20111206}, {4, 1},       {8, 0},        {12, 3001}, {16, 151},
        {20, 121},     {24, 0xBFFF}, {65797, 0},    {65801, 0}, {65805, 0},
        {65809, 1},    {65813, 991}, {65817, 1000}, {65821, 1}, {65825, 1},
    };
    for (const Int& i : ints)
        EXPECT_EQ(get_i32(f, i.offset), i.value) << "offset " << i.offset;
    struct Byte {
        size_t offset;
        uint8_t value;
    };
    // clang-format off
    const Byte bytes[] = {
        {28, machine.ram[0]}, {28 + 49151, machine.ram[49151]},
        {49180, ef9345.vram[0]}, {49180 + 16383, ef9345.vram[16383]},
        {65564, cpu.F}, {65565, cpu.A}, {65564 + 12, uint8_t(cpu.PC)}, {65564 + 13, uint8_t(cpu.PC >> 8)},
        {65564 + 24, cpu.iff}, {65564 + 25, cpu.I}, {65564 + 26, cpu.R},
        {65591, ef9345.reg[0]}, {65598, ef9345.reg[7]}, {65599, ef9345.tgs}, {65603, ef9345.ror},
        {65604, ef9345.status}, {65605 + 4, uint8_t(screen.palette[1])}, {65605 + 64, 'S'}, {65605 + 76, 0},
        {66349 + 990, 0xEE}, {66349 + 999, uint8_t(999 * 3)},
    };
    // clang-format on
    for (const Byte& b : bytes)
        EXPECT_EQ(f[b.offset], b.value) << "offset " << b.offset;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[65829])), file("snap.k7"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[66089])), "/texts/listing1.txt");

    drop_tape();
    ASSERT_TRUE(snapshot_save(vg5000, file("empty.mrx").c_str()));
    EXPECT_EQ(read_file(file("empty.mrx")).size(), 66349u);
}

TEST_F(SnapshotTest, RestoreGivesBackTheSavedMachine)
{
    make_snapshot("round.mrx");
    const State saved = machine_state();

    drop_tape();
    set_pattern(2);
    mount("other.k7", {1, 2, 3});
    display.full_screen = true; // the window as the user has it now stays so
    EXPECT_EQ(snapshot_load(vg5000, file("round.mrx").c_str()), kSnapshotLoaded);
    EXPECT_TRUE(display.full_screen);
    display.full_screen = false;
    // The tape comes back protected: its file was never chosen by this user.
    EXPECT_TRUE(tape.write_protected);
    tape.write_protected = false;
    EXPECT_EQ(differences(machine_state(), saved), std::vector<std::string>{});
    EXPECT_EQ(config.ram_expansion, 1);
    EXPECT_EQ(tape.write_back, WriteBack::ask);
    EXPECT_GE(tape.capacity, tape.length + 1);
    // Nothing was written to any K7 file; the current one was clean and is left as it was.
    EXPECT_EQ(read_file(file("other.k7")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(seen.asked.empty());
}

TEST_F(SnapshotTest, DamagedFilesAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> good = make_snapshot("good.mrx");
    ASSERT_TRUE(tape_flush(vg5000));
    const std::vector<uint8_t> k7_bytes = read_file(file("snap.k7"));

    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        SnapshotResult expect;
    };
    std::vector<Case> cases;
    // Cut at every block boundary: before the tape too short, inside the tape a wrong length.
    const size_t boundaries[] = {0,     4,     8,     12,    16,    20,    24,    28,    49180,
                                 65564, 65591, 65604, 65605, 65797, 65801, 65805, 65809, 65813,
                                 65817, 65821, 65825, 65829, 66089, 66349, 66849};
    for (size_t cut : boundaries)
        cases.push_back({"cut at " + std::to_string(cut),
                         std::vector<uint8_t>(good.begin(), good.begin() + long(cut)),
                         cut < 66349 ? SnapshotResult::too_short : SnapshotResult::tape_length});
    struct Value {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // clang-format off
    const Value values[] = {
        {"language 2", 4, 2},           {"language -1", 4, -1},       {"ROM 2", 8, 2},
        {"399 kHz", 12, 399},           {"40001 kHz", 12, 40001},     {"zoom width 0", 16, 0},
        {"zoom width 1000", 16, 1000},  {"zoom height 0", 20, 0},     {"RAM top 0x7FFE", 24, 0x7FFE},
        {"RAM top 0x3FFF", 24, 0x3FFF}, {"full screen 2", 65797, 2},  {"write protection 2", 65805, 2},
        {"audible -1", 65809, -1},      {"position -1", 65813, -1},   {"position length + 2", 65813, 1002},
        {"length -1", 65817, -1},       {"mounted 2", 65821, 2},      {"modified 2", 65825, 2},
        {"unmounted with a tape", 65821, 0},
    };
    // clang-format on
    for (const Value& v : values) {
        std::vector<uint8_t> f = good;
        put_i32(f, v.offset, v.value);
        cases.push_back({v.what, f, SnapshotResult::out_of_range});
    }
    for (uint8_t iff : {uint8_t(0x10), uint8_t(0x40), uint8_t(IM1 | IM2)}) {
        std::vector<uint8_t> f = good;
        f[65564 + 24] = iff;
        cases.push_back({"interrupt byte " + std::to_string(iff), f, SnapshotResult::out_of_range});
    }
    for (size_t field : {size_t(65829), size_t(66089)}) {
        std::vector<uint8_t> f = good;
        std::fill(f.begin() + long(field), f.begin() + long(field) + 260, 'a');
        cases.push_back(
            {"unterminated path at " + std::to_string(field), f, SnapshotResult::no_terminator});
    }
    {
        std::vector<uint8_t> f = good;
        f[65829] = 0;
        cases.push_back({"mounted tape without a path", f, SnapshotResult::out_of_range});
    }
    for (int32_t length : {999, 1001}) {
        std::vector<uint8_t> f = good;
        put_i32(f, 65817, length);
        put_i32(f, 65813, 0);
        cases.push_back({"tape length " + std::to_string(length), f, SnapshotResult::tape_length});
    }
    {
        std::vector<uint8_t> f = good;
        f.push_back(0);
        cases.push_back({"a byte after the tape", f, SnapshotResult::tape_length});
    }
    // Bytes of another content, as a rewrite cut by a kill leaves them: the digest tells.
    for (size_t at : {size_t(28 + 1000), size_t(65605 + 60), size_t(66349 + 500)}) {
        std::vector<uint8_t> f = good;
        f[at] ^= 0x5A;
        cases.push_back(
            {"a byte changed at " + std::to_string(at), f, SnapshotResult::digest_mismatch});
    }

    drop_tape();
    set_pattern(4);
    mount("current.k7", {9, 8, 7});
    cpu_write_tape(6); // a modified current tape: a refused file must not write it back either
    const State before = machine_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file("bad.mrx"), c.bytes);
        EXPECT_EQ(snapshot_load(vg5000, file("bad.mrx").c_str()), c.expect);
        EXPECT_EQ(differences(machine_state(), before), std::vector<std::string>{});
        EXPECT_TRUE(tape.modified);
    }
    EXPECT_EQ(snapshot_load(vg5000, file("missing.mrx").c_str()), kSnapshotUnreadable);
    EXPECT_EQ(snapshot_load(vg5000, dir.c_str()), kSnapshotUnreadable);
    EXPECT_EQ(differences(machine_state(), before), std::vector<std::string>{});
    EXPECT_EQ(read_file(file("current.k7")), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(read_file(file("snap.k7")), k7_bytes);
    EXPECT_TRUE(seen.asked.empty());

    // The menu's restore and F8 say why; the values in range were accepted all along.
    write_file(file("bad.mrx"), cases.back().bytes);
    const FileBox box = snapshot_open_path(vg5000, file("bad.mrx").c_str());
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.title, Msg::snapshot_error);
    EXPECT_EQ(box.text, Msg::snapshot_digest_mismatch);
    EXPECT_EQ(box.detail, file("bad.mrx"));
    EXPECT_EQ(snapshot_load(vg5000, file("good.mrx").c_str()), kSnapshotLoaded);

    // A file as older versions write it, without a digest, is read as before.
    std::vector<uint8_t> older = good;
    std::fill(older.begin() + 65605 + 64, older.begin() + 65605 + 76, 0);
    older[28 + 1000] ^= 0x5A;
    write_file(file("older.mrx"), older);
    EXPECT_EQ(snapshot_load(vg5000, file("older.mrx").c_str()), kSnapshotLoaded);
    EXPECT_EQ(machine.ram[1000], uint8_t(good[28 + 1000] ^ 0x5A));
}

TEST_F(SnapshotTest, RestoredModifiedTapeWaitsForConfirmation)
{
    make_snapshot("modified.mrx");
    ASSERT_TRUE(tape_flush(vg5000));
    const std::vector<uint8_t> snapshot_tape(tape.data, tape.data + tape.length);
    // The file named in the snapshot now holds something else, which must not be overwritten
    // unless the user agrees.
    const std::vector<uint8_t> other = {0x4F, 0x54, 0x48};
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        drop_tape();
        write_file(file("snap.k7"), other);
        seen.asked.clear();
        seen.answer = answer;
        ASSERT_EQ(snapshot_load(vg5000, file("modified.mrx").c_str()), kSnapshotLoaded);
        EXPECT_TRUE(tape.modified);
        EXPECT_EQ(tape_flush(vg5000), answer == 1);
        EXPECT_EQ(seen.asked, std::vector<std::string>{file("snap.k7")});
        EXPECT_EQ(seen.asked_messages, std::vector<int>(1, 42));
        seen.asked_messages.clear();
        EXPECT_EQ(tape.modified, answer == 1 ? 0 : 1);
        // Asked once: later flushes of the same restored tape do not ask again. (Recording
        // on it is allowed by the user first: a snapshot's tape comes protected.)
        EXPECT_TRUE(tape.write_protected);
        tape_set_protected(tape, *front_end, false);
        cpu_write_tape(0x99);
        EXPECT_EQ(tape_flush(vg5000), answer == 1);
        EXPECT_EQ(seen.asked.size(), 1u);
        if (answer == 0) {
            EXPECT_EQ(read_file(file("snap.k7")), other);
            EXPECT_TRUE(tape_unload(vg5000)); // declined bytes are forgotten, the file stays
            EXPECT_EQ(read_file(file("snap.k7")), other);
        } else {
            std::vector<uint8_t> expected = snapshot_tape;
            expected[991] = 0x99;
            EXPECT_EQ(read_file(file("snap.k7")), expected);
        }
    }
}

TEST_F(SnapshotTest, RestoredCleanTapeAsksOnlyOnceSomethingIsRecorded)
{
    make_snapshot("clean.mrx");
    ASSERT_TRUE(tape_flush(vg5000));
    ASSERT_TRUE(snapshot_save(vg5000, file("clean.mrx").c_str())); // now with modified = 0
    drop_tape();
    ASSERT_EQ(snapshot_load(vg5000, file("clean.mrx").c_str()), kSnapshotLoaded);
    EXPECT_FALSE(tape.modified);
    EXPECT_EQ(tape.write_back, WriteBack::ask);
    EXPECT_TRUE(tape_flush(vg5000)); // nothing to write: no question
    EXPECT_TRUE(seen.asked.empty());
    // A recording made after the restore would go to the file the snapshot names: asked first.
    tape.modified = true;
    EXPECT_FALSE(tape_flush(vg5000));
    EXPECT_EQ(seen.asked, std::vector<std::string>{file("snap.k7")});
}

TEST_F(SnapshotTest, NumberedNameTakesTheFirstFreeNumber)
{
    struct Case {
        std::vector<int> present;
        std::string expect; // empty: none free
    };
    std::vector<int> all(99);
    for (int i = 0; i < 99; i++)
        all[size_t(i)] = i + 1;
    const Case cases[] = {
        {{}, "tarvik01.mrx"},
        {{1, 2}, "tarvik03.mrx"},
        {{1, 3}, "tarvik02.mrx"},
        {{2}, "tarvik01.mrx"},
        {all, ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        for (int n : c.present)
            write_file(numbered_path(n, ".mrx"), {});
        const std::string name = numbered_name(".mrx");
        EXPECT_EQ(name, c.expect.empty() ? "" : dir + "/" + c.expect);
    }
    // Any existing entry is taken, even one that is not a readable file.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    std::filesystem::create_directory(numbered_path(1, ".bmp"));
    EXPECT_EQ(numbered_name(".bmp"), dir + "/tarvik02.bmp");
}

TEST_F(SnapshotTest, QuickSaveTakesAFreeNumberAndQuickLoadRestoresIt)
{
    write_file(numbered_path(1, ".mrx"), {});
    write_file(numbered_path(3, ".mrx"), {});
    snapshot_find_last(vg5000);
    EXPECT_EQ(last_snapshot, numbered_path(3, ".mrx"));
    set_pattern(1);
    run_state.paused = false;
    FileBox box = snapshot_quick_save(vg5000);
    EXPECT_FALSE(run_state.paused);
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.title, Msg::snapshot_saved);
    EXPECT_TRUE(box.detail_alone);
    EXPECT_EQ(box.detail, numbered_path(2, ".mrx"));
    EXPECT_EQ(file_box_text(box), numbered_path(2, ".mrx"));
    EXPECT_EQ(last_snapshot, numbered_path(2, ".mrx"));
    const State saved = machine_state();

    set_pattern(2);
    box = snapshot_quick_load(vg5000);
    EXPECT_EQ(box.show, 0);
    EXPECT_EQ(differences(machine_state(), saved), std::vector<std::string>{});

    // In full screen the file is written and nothing is shown.
    display.full_screen = true;
    box = snapshot_quick_save(vg5000);
    EXPECT_EQ(box.show, 0);
    EXPECT_TRUE(std::filesystem::exists(numbered_path(4, ".mrx")));
}

TEST_F(SnapshotTest, QuickKeysReportWhatWentWrong)
{
    snapshot_find_last(vg5000);
    EXPECT_EQ(last_snapshot, "");
    set_pattern(3);
    const State before = machine_state();
    EXPECT_EQ(snapshot_quick_load(vg5000).show, 0); // nothing to restore: nothing happens
    EXPECT_EQ(differences(machine_state(), before), std::vector<std::string>{});

    for (int n = 1; n <= 99; n++)
        write_file(numbered_path(n, ".mrx"), {});
    FileBox box = snapshot_quick_save(vg5000);
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.title, Msg::snapshot_error);
    EXPECT_EQ(box.text, Msg::snapshot_too_many);
    EXPECT_EQ(last_snapshot, "");

    snapshot_find_last(
        vg5000); // the highest number that opens: an empty file, refused when restored
    const std::string last = numbered_path(99, ".mrx");
    EXPECT_EQ(last_snapshot, last);
    box = snapshot_quick_load(vg5000);
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.text, Msg::snapshot_too_short);
    EXPECT_EQ(box.detail, last);
    EXPECT_EQ(differences(machine_state(), before), std::vector<std::string>{});

    start_dir = dir + "/missing/"; // nowhere to write
    box = snapshot_quick_save(vg5000);
    EXPECT_EQ(box.title, Msg::snapshot_error);
    EXPECT_EQ(box.text, Msg::file_write_error);
    EXPECT_EQ(box.detail, dir + "/missing/tarvik01.mrx");
    text_language = 1;
    EXPECT_EQ(file_box_title(box), "Snapshot error");
    EXPECT_EQ(file_box_text(box), "File write error:\n" + dir + "/missing/tarvik01.mrx");
    EXPECT_EQ(last_snapshot, last); // unchanged by a failed save
}

TEST_F(SnapshotTest, SaveOverAnExistingFileIsAllOrNothing)
{
    std::filesystem::create_directory(file("taken.mrx"));
    const FileBox box = snapshot_save_as_path(vg5000, file("taken.mrx").c_str());
    EXPECT_EQ(box.title, Msg::snapshot_error);
    EXPECT_EQ(box.text, Msg::file_write_error);
    EXPECT_TRUE(std::filesystem::is_directory(file("taken.mrx")));
    EXPECT_EQ(entries(), std::vector<std::string>{"taken.mrx"});
    write_file(file("old.mrx"), {1, 2, 3});
    EXPECT_EQ(snapshot_save_as_path(vg5000, file("old.mrx").c_str()).title, Msg::snapshot_saved);
    EXPECT_EQ(read_file(file("old.mrx")).size(), 66349u);
}

} // namespace

namespace {

// A sound tape named by a snapshot gets what a K7 from a snapshot gets: it comes protected, and
// its recordings reach its file only once the user has agreed (here: declined).
TEST_F(SnapshotTest, ASoundTapeFromASnapshotIsProtectedAndAskedAbout)
{
    drop_tape();
    ASSERT_TRUE(tape_load_path(vg5000, file("named.wav").c_str()));
    ASSERT_EQ(wav_tape.mounted, 1);
    EXPECT_FALSE(tape.write_protected); // chosen by the user: writable
    ASSERT_TRUE(snapshot_save(vg5000, file("sound.mrx").c_str()));
    drop_tape();
    ASSERT_EQ(snapshot_load(vg5000, file("sound.mrx").c_str()), kSnapshotLoaded);
    ASSERT_EQ(wav_tape.mounted, 1);
    EXPECT_TRUE(tape.write_protected);
    EXPECT_EQ(tape.write_back, WriteBack::ask);
    // Something recorded on it all the same (writing allowed in the tape unit): asked first.
    signal_add_edge(wav_tape.signal, 44100 * kSignalSubSteps, true);
    wav_tape.modified = true;
    tape.modified = true;
    seen.asked.clear();
    seen.answer = 0;
    EXPECT_FALSE(tape_flush(vg5000));
    EXPECT_EQ(seen.asked, std::vector<std::string>{file("named.wav")});
    EXPECT_EQ(std::filesystem::file_size(file("named.wav")), 0u);
    drop_tape();
}

} // namespace
