// The settings file: its exact bytes, the accepted range of every field, refused files, the
// paths, and saving through a temporary file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/breakpoints.h"
#include "debugger/debugger.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "media/user_folders.h"
#include "support/notice_recorder.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The file written with every field at its default: header and two empty paths.
// clang-format off
const Bytes kDefaultFile = {
    0x04, 0x00, 0x01, 0x00,  // mark, French, Basic 1.1, 16 KB
    0x0F, 0xA0,              // 4000 kHz
    0x03,                    // write-protected, audible
    0x00, 0xC8, 0x00, 0xC8,  // zoom 200 x 200
    0x04,                    // volume
    0x00, 0x00, 0x00, 0x00,  // spare
    0x00, 0x00, 0x00, 0x00,  // breakpoint, dump address
    0x40, 0x00, 0xFF,        // load address, fill byte
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // spare
    0x00, 0x00,              // two empty paths
};
// clang-format on

// A file with no field at its default and both paths set.
Bytes custom_file()
{
    // clang-format off
    Bytes b = {
        0x04, 0x01, 0x00, 0x02,  // English, Basic 1.0, +32 KB
        0x1F, 0x40,              // 8000 kHz
        0x00,                    // write enabled, silent
        0x01, 0x2C, 0x00, 0x96,  // zoom 300 x 150
        0x07,                    // volume 7
        0x00, 0x00, 0x00, 0x00,
        0x50, 0x03, 0x12, 0x34,  // breakpoint 0x5003, dump address 0x1234
        0xC0, 0x00, 0x5A,        // load address 0xC000, fill byte 0x5A
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    // clang-format on
    for (char c : std::string("/home/me/game.k7"))
        b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    for (char c : std::string("/home/me/listing.txt"))
        b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    return b;
}

// The eight header values the tests compare, in their order in the file.
struct HeaderValues {
    // Values are given by position in the braces below, so changing this order silently changes
    // what every initialiser means.
    int32_t language, rom_version, ram_expansion, cpu_khz, tape_audible, zoom_width, zoom_height,
        volume;
};

// The record values custom_file holds.
constexpr HeaderValues kCustomSettings = {1, 0, 2, 8000, 0, 300, 150, 7};

// Uses EXPECT, not ASSERT, so one run reports every field that differs.
void expect_settings(const HeaderValues& want)
{
    EXPECT_EQ(text_language, want.language);
    EXPECT_EQ(config.rom_version, want.rom_version);
    EXPECT_EQ(config.ram_expansion, want.ram_expansion);
    EXPECT_EQ(config.cpu_khz, want.cpu_khz);
    EXPECT_EQ(config.tape_audible, want.tape_audible);
    EXPECT_EQ(display.zoom_width, want.zoom_width);
    EXPECT_EQ(display.zoom_height, want.zoom_height);
    EXPECT_EQ(sound_out.volume, want.volume);
}

// Sets the eight header values of `want` in their records.
void set_settings(const HeaderValues& want)
{
    SettingsFields f = settings_gather(vg5000);
    f.language = want.language;
    f.rom_version = want.rom_version;
    f.ram_expansion = want.ram_expansion;
    f.cpu_khz = want.cpu_khz;
    f.tape_audible = want.tape_audible;
    f.zoom_width = want.zoom_width;
    f.zoom_height = want.zoom_height;
    f.volume = want.volume;
    settings_scatter(vg5000, f);
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tarvik-settings-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        start_dir = dir + "/";
        ini = start_dir + kSettingsFileName;
        settings_defaults(vg5000);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string dir; // the test's own start directory, without separator
    std::string ini; // its tarvik.ini
};

TEST_F(SettingsFile, DefaultsAreSavedAsThe34ByteFile)
{
    text_language = 1;
    tape.path[0] = 'x';
    debugger.fill_byte = 0;
    settings_defaults(vg5000);
    expect_settings({0, 1, 0, 4000, 1, 200, 200, 4});
    EXPECT_TRUE(tape.write_protected);

    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_EQ(read_file(ini), kDefaultFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(SettingsFile, LoadThenSaveGivesTheSameBytes)
{
    write_file(ini, custom_file());
    ASSERT_TRUE(settings_load(vg5000));
    expect_settings(kCustomSettings);
    EXPECT_FALSE(tape.write_protected);
    EXPECT_STREQ(tape.path, "/home/me/game.k7");
    EXPECT_STREQ(key_sim.text_path, "/home/me/listing.txt");
    EXPECT_EQ(debugger.breakpoint, 0x5003);
    EXPECT_EQ(debugger.dump_address, 0x1234);
    EXPECT_EQ(debugger.load_address, 0xC000);
    EXPECT_EQ(debugger.fill_byte, 0x5A);

    fs::remove(ini);
    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_EQ(read_file(ini), custom_file());
}

TEST_F(SettingsFile, SpareBytesAndHighFlagBitsAreIgnored)
{
    Bytes b = custom_file();
    for (int i : {12, 13, 14, 15, 23, 27, 31})
        b[i] = 0xA5;
    b[6] = 0xFC | 0x02; // bits 2-7 set, audible, write enabled
    write_file(ini, b);
    ASSERT_TRUE(settings_load(vg5000));
    HeaderValues want = kCustomSettings;
    want.tape_audible = 1;
    expect_settings(want);
    EXPECT_FALSE(tape.write_protected);
    EXPECT_STREQ(key_sim.text_path, "/home/me/listing.txt");
}

// One header field changed in the custom file: out of range it keeps its default, at the edge
// of its range it is taken; every other field is taken either way.
struct FieldCase {
    // The bytes are laid over the custom file at offset, and the member pointer selects which of
    // the eight expected values is replaced by expected.
    const char* name;
    int offset;
    Bytes bytes;
    int32_t HeaderValues::*field;
    int32_t expected;
};

TEST_F(SettingsFile, EachFieldIsCheckedAgainstItsRange)
{
    // clang-format off
    const FieldCase cases[] = {
        {"language 2", 1, {0x02}, &HeaderValues::language, 0},
        {"language 0xFF", 1, {0xFF}, &HeaderValues::language, 0},
        {"rom 2", 2, {0x02}, &HeaderValues::rom_version, 1},
        {"rom 0x80", 2, {0x80}, &HeaderValues::rom_version, 1},
        {"ram 3", 3, {0x03}, &HeaderValues::ram_expansion, 0},
        {"ram 0xFF", 3, {0xFF}, &HeaderValues::ram_expansion, 0},
        {"200 kHz", 4, {0x00, 0xC8}, &HeaderValues::cpu_khz, 4000},
        {"399 kHz", 4, {0x01, 0x8F}, &HeaderValues::cpu_khz, 4000},
        {"400 kHz", 4, {0x01, 0x90}, &HeaderValues::cpu_khz, 400},
        {"40000 kHz", 4, {0x9C, 0x40}, &HeaderValues::cpu_khz, 40000},
        {"40001 kHz", 4, {0x9C, 0x41}, &HeaderValues::cpu_khz, 4000},
        {"65535 kHz", 4, {0xFF, 0xFF}, &HeaderValues::cpu_khz, 4000},
        {"zoom width 0", 7, {0x00, 0x00}, &HeaderValues::zoom_width, 200},
        {"zoom width 1", 7, {0x00, 0x01}, &HeaderValues::zoom_width, 1},
        {"zoom width 999", 7, {0x03, 0xE7}, &HeaderValues::zoom_width, 999},
        {"zoom width 1000", 7, {0x03, 0xE8}, &HeaderValues::zoom_width, 200},
        {"zoom height 0", 9, {0x00, 0x00}, &HeaderValues::zoom_height, 200},
        {"zoom height 999", 9, {0x03, 0xE7}, &HeaderValues::zoom_height, 999},
        {"zoom height 0x8000", 9, {0x80, 0x00}, &HeaderValues::zoom_height, 200},
        {"volume 0", 11, {0x00}, &HeaderValues::volume, 0},
        {"volume 8", 11, {0x08}, &HeaderValues::volume, 8},
        {"volume 9", 11, {0x09}, &HeaderValues::volume, 4},
        {"volume 0xFF", 11, {0xFF}, &HeaderValues::volume, 4},
    };
    // clang-format on
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = custom_file();
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + c.offset);
        write_file(ini, b);
        settings_defaults(vg5000);
        ASSERT_TRUE(settings_load(vg5000));
        HeaderValues want = kCustomSettings;
        want.*c.field = c.expected;
        expect_settings(want);
        EXPECT_FALSE(tape.write_protected);
        EXPECT_EQ(debugger.fill_byte, 0x5A);
        EXPECT_STREQ(tape.path, "/home/me/game.k7");
    }
}

TEST_F(SettingsFile, RefusedFilesChangeNothing)
{
    Bytes foreign = kDefaultFile;
    foreign[0] = 3;
    Bytes too_new = custom_file();
    too_new[0] = 5;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"31 bytes", Bytes(kDefaultFile.begin(), kDefaultFile.begin() + 31)},
        {"mark 3", foreign},
        {"mark 5", too_new},
    };
    auto set_custom = [] {
        set_settings(kCustomSettings);
        tape.write_protected = false;
        std::strcpy(tape.path, "kept.k7");
        debugger.load_address = 0x1111;
    };
    auto expect_custom = [] {
        expect_settings(kCustomSettings);
        EXPECT_FALSE(tape.write_protected);
        EXPECT_STREQ(tape.path, "kept.k7");
        EXPECT_EQ(debugger.load_address, 0x1111);
    };

    set_custom();
    EXPECT_FALSE(settings_load(vg5000)) << "no file";
    expect_custom();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(ini, c.bytes);
        set_custom();
        EXPECT_FALSE(settings_load(vg5000));
        expect_custom();
    }
    fs::remove(ini);
    fs::create_directory(ini);
    set_custom();
    EXPECT_FALSE(settings_load(vg5000)) << "tarvik.ini is a directory";
    expect_custom();
}

TEST_F(SettingsFile, PathsEndAtTheirTerminatorOrTheEndOfTheFile)
{
    const std::string longest(kSettingsPathSize - 1, 'a'); // 259 characters
    const std::string too_long(kSettingsPathSize, 'b');    // no terminator within 260 bytes
    const struct {
        const char* name;
        std::string tail;      // the bytes after the header
        const char* tape_path; // expected; "old" = refused, the record's value kept
        const char* text_path;
    } cases[] = {
        {"header only", "", "", ""},
        {"tape path cut by the end", "abc", "abc", ""},
        {"text path cut by the end", std::string("t.k7\0x.txt", 10), "t.k7", "x.txt"},
        {"259 characters", longest + std::string("\0x.txt\0", 7), longest.c_str(), "x.txt"},
        {"260 characters", too_long + std::string("\0x.txt\0", 7), "old", "x.txt"},
        {"260 characters to the end", too_long, "old", ""},
        {"text path too long", std::string("t.k7\0", 5) + too_long + "zz", "t.k7", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = kDefaultFile;
        b.resize(kSettingsHeaderSize);
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        write_file(ini, b);
        std::strcpy(tape.path, "old");
        std::strcpy(key_sim.text_path, "old");
        ASSERT_TRUE(settings_load(vg5000));
        EXPECT_STREQ(tape.path, c.tape_path);
        EXPECT_STREQ(key_sim.text_path, c.text_path);
    }
}

TEST_F(SettingsFile, SavedPathsAreCutAt259Characters)
{
    std::memset(tape.path, 'p', sizeof tape.path); // no terminator in the record
    std::strcpy(key_sim.text_path, "x.txt");
    ASSERT_TRUE(settings_save(vg5000));
    Bytes b = read_file(ini);
    ASSERT_EQ(b.size(), size_t(kSettingsHeaderSize + 260 + 6));
    EXPECT_EQ(b[kSettingsHeaderSize + 258], 'p');
    EXPECT_EQ(b[kSettingsHeaderSize + 259], 0);

    settings_defaults(vg5000);
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_EQ(std::string(tape.path), std::string(259, 'p'));
    EXPECT_STREQ(key_sim.text_path, "x.txt");
}

TEST_F(SettingsFile, RecordValuesTooLargeForTheirFieldComeBackAsDefaults)
{
    display.zoom_width = 65536 + 200; // would wrap to an accepted 200 in 16 bits
    display.zoom_height = -1;
    sound_out.volume = 256 + 4;
    config.cpu_khz = 70000;
    ASSERT_TRUE(settings_save(vg5000));
    display.zoom_width = display.zoom_height = sound_out.volume = config.cpu_khz = 1;
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_EQ(display.zoom_width, 1);
    EXPECT_EQ(display.zoom_height, 1);
    EXPECT_EQ(sound_out.volume, 1);
    EXPECT_EQ(config.cpu_khz, 1);
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFileIntact)
{
    write_file(ini, custom_file());
    text_language = 1;

    // The settings file's name is taken by a directory: the rename fails.
    fs::remove(ini);
    fs::create_directory(ini);
    write_file(ini + "/inside", {1, 2, 3});
    EXPECT_FALSE(settings_save(vg5000));
    EXPECT_EQ(read_file(ini + "/inside"), Bytes({1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    // The start directory does not exist.
    start_dir = dir + "/missing/";
    EXPECT_FALSE(settings_save(vg5000));
    EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST_F(SettingsFile, LinkPlantedAtATemporaryNameIsNeverWrittenThrough)
{
    const std::string victim = dir + "/user-file";
    write_file(victim, {9, 9, 9});
    fs::create_symlink(victim, ini + ".tmp");
    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_EQ(read_file(victim), Bytes({9, 9, 9}));
    EXPECT_EQ(read_file(ini), kDefaultFile);
}

TEST_F(SettingsFile, StartupReadsTheFileInTheCurrentDirectory)
{
    fs::path before = fs::current_path();
    fs::current_path(dir);
    std::string expected_dir = fs::current_path().string() + "/";

    text_language = 1;
    EXPECT_FALSE(settings_startup(vg5000)) << "first start: no file";
    EXPECT_EQ(start_dir, expected_dir);
    expect_settings({0, 1, 0, 4000, 1, 200, 200, 4});
    EXPECT_EQ(machine.line_period, 4000 * 20 / 31);

    write_file(expected_dir + kSettingsFileName, custom_file());
    EXPECT_TRUE(settings_startup(vg5000));
    expect_settings(kCustomSettings);
    EXPECT_EQ(machine.line_period, 8000 * 20 / 31);
    fs::current_path(before);
}

} // namespace

namespace {

// A settings file found in the start folder is taken over once; the tape it names (here a file
// of the user's that is no tape) comes protected, and nothing recorded reaches that file.
TEST_F(SettingsFile, ATapeNamedByASettingsFileTakenOverComesProtected)
{
    const std::string victim = dir + "/notes.txt";
    std::ofstream(victim, std::ios::binary) << "precious";
    Bytes b = custom_file(); // write enabled
    b.resize(kSettingsHeaderSize);
    for (char c : victim)
        b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    b.push_back(0);
    write_file(ini, b);
    const UserFolders saved = user_folders;
    user_folders = {dir + "/config/", dir + "/data/", dir + "/pictures/"};
    ASSERT_TRUE(user_folders_create());
    ASSERT_EQ(user_folders_migrate(start_dir), 1);
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_TRUE(tape.write_protected);
    EXPECT_EQ(tape.write_back, WriteBack::ask);
    tape_load(vg5000, false);
    ASSERT_EQ(tape.mounted, 1);
    const Vg5000Cpu saved_cpu = cpu;
    cpu.A = 0x55;
    tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    cpu = saved_cpu;
    EXPECT_FALSE(tape.modified);
    EXPECT_TRUE(tape_unload(vg5000));
    EXPECT_EQ(read_text(victim), "precious");
    user_folders_taken_over.clear();
    user_folders = saved;
}

} // namespace

namespace {

// Another program wrote the file after this one read it: a save keeps its values and writes
// only what this program changed.
TEST_F(SettingsFile, ASaveKeepsWhatAnotherProgramWroteMeanwhile)
{
    write_file(ini, kDefaultFile);
    ASSERT_TRUE(settings_load(vg5000));
    Bytes other = kDefaultFile;
    other[11] = 0x07; // the other program's volume
    other[1] = 0x01;  // and language
    write_file(ini, other);
    display.zoom_width = 300; // this program's change
    ASSERT_TRUE(settings_save(vg5000));
    Bytes expected = other;
    expected[7] = 0x01;
    expected[8] = 0x2C;
    EXPECT_EQ(read_file(ini), expected);
    EXPECT_EQ(sound_out.volume, kVolumeDefault); // this program's records keep their values
    // The next save does not take back the other program's values either.
    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_EQ(read_file(ini), expected);
}

// The breakpoint list is a block after the paths that a save writes whole: another program's
// list in the file does not survive this program's save, a line that no longer reads is left
// out with a notice and the others kept, and an empty list writes nothing after the paths.
TEST_F(SettingsFile, BreakpointListIsOneBlockASaveWritesWhole)
{
    const FrontEnd* saved_front_end = vg5000.front_end;
    vg5000.front_end = &kNoticeRecorder;
    recorded_notices.clear();
    write_file(ini, kDefaultFile);
    ASSERT_TRUE(settings_load(vg5000));
    ASSERT_TRUE(breakpoints_read("exec 0x5000\nwrite 0x4800..0x4801 count 3 log if A == 3\n",
                                 nullptr, debugger.breakpoints)
                    .ok);
    ASSERT_TRUE(settings_save(vg5000));
    const std::string list = breakpoints_text(debugger.breakpoints);
    Bytes expected = kDefaultFile;
    expected.insert(expected.end(), list.begin(), list.end());
    expected.push_back(0);
    EXPECT_EQ(read_file(ini), expected);

    // Another program writes its own list; this one's save puts its list back whole.
    Bytes other = kDefaultFile;
    const std::string theirs = "in 0x80..0x87\n";
    other.insert(other.end(), theirs.begin(), theirs.end());
    other.push_back(0);
    write_file(ini, other);
    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_EQ(read_file(ini), expected);

    // A line that no longer reads (a label, an unknown kind) is left out and said; the rest
    // is kept in its order.
    Bytes damaged = kDefaultFile;
    const std::string lines = "exec 0x5000\nexec counter\n# a comment\nfly 3\nout 0x10 off\n";
    damaged.insert(damaged.end(), lines.begin(), lines.end());
    write_file(ini, damaged); // cut by the end of the file, without its zero
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_EQ(breakpoints_text(debugger.breakpoints), "exec 0x5000\nout 0x10 off\n");
    EXPECT_EQ(notices_of(MsgWith::settings_breakpoint_dropped),
              (std::vector<std::string>{"exec counter", "fly 3"}));
    EXPECT_TRUE((debugger.breakpoints.port_marks[0x10] & kMarkOut) == 0) << "off watches nothing";

    // A file without a block empties the list; an empty list saves the file as it was.
    write_file(ini, kDefaultFile);
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_TRUE(debugger.breakpoints.items.empty());
    ASSERT_TRUE(settings_save(vg5000));
    EXPECT_EQ(read_file(ini), kDefaultFile);
    vg5000.front_end = saved_front_end;
}

} // namespace
