// The tape unit without the ROM: the three traps driven through the processor's registers,
// mounting and writing back, the directory scan and the status-bar texts.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/config.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "support/storage_fixture.h"
#include "support/test_machine.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "z80/z80.h"

using namespace storage_test;

namespace {

// Trap points (PC after ED FE) and the routines' return instructions.
constexpr uint16_t kWriteTrap = 0x3AAB, kWriteReturn = 0x3ACF;
// The tests tell the outcome of a trap from PC: at the return instruction the trap has done the
// work itself, still at the trap point the ROM routine runs on.
constexpr uint16_t kReadTrap = 0x3B4A, kReadReturn = 0x3B8D;
constexpr uint16_t kSyncTrap = 0x3AF5, kSyncReturn = 0x3B47;

// The write trap with A = value; returns the PC it leaves.
uint16_t trap_write(uint8_t value)
{
    // PC is set to the trap point first, so finding it unchanged afterwards means the trap did not
    // skip the ROM routine.
    cpu.PC = kWriteTrap;
    cpu.A = value;
    tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    return cpu.PC;
}

// The read trap; returns the byte read, or -1 when the trap left the ROM routine to run on.
int trap_read()
{
    // A and F start with values the trap has to replace: a served read clears every flag, and 0x55
    // is not on any tape read here, so a stale A would show.
    cpu.PC = kReadTrap;
    cpu.A = 0x55;
    cpu.F = 0xFF;
    tape_read_byte(cpu, tape, tape_traffic, *front_end);
    // A byte read is 0 to 255, so -1 cannot be mistaken for one.
    if (cpu.PC != kReadReturn)
        return -1;
    EXPECT_EQ(cpu.F, 0x00);
    return cpu.A;
}

// A recording's first 42 bytes as the ROM writes them: lead-in, header with type and name, sync.
std::vector<uint8_t> recording(const char* name, uint8_t type)
{
    // Bytes 0 to 9 are lead-in, 10 the type, 11 to 16 the name, 32 to 41 sync. The zeros filled in
    // here end the name, and byte 17 has to stay zero for the directory scan, so a name may have
    // six characters at most.
    std::vector<uint8_t> r(42, 0x00);
    std::fill(r.begin(), r.begin() + 10, 0xD3);
    r[10] = type;
    std::memcpy(&r[11], name, std::strlen(name));
    std::fill(r.begin() + 32, r.end(), 0xD6);
    return r;
}

// Adds nothing to the storage fixture; it gives these tests a suite name of their own.
class TapeTest : public StorageTest {};

TEST_F(TapeTest, FindSyncAlwaysSucceeds)
{
    // The sync trap is handed the processor alone, so it has to give the same answer with an empty
    // unit as with a tape whose bytes hold no sync. A and F start non-zero to show that both are
    // cleared.
    for (bool mounted : {false, true}) {
        if (mounted)
            mount("sync.k7", {1, 2, 3});
        cpu.PC = kSyncTrap;
        cpu.A = 0x12;
        cpu.F = 0x01;
        tape_find_sync(cpu);
        EXPECT_EQ(cpu.A, 0x00);
        EXPECT_EQ(cpu.F, 0x00);
        EXPECT_EQ(cpu.PC, kSyncReturn);
    }
}

TEST_F(TapeTest, ReadTrapFollowsThePosition)
{
    // Reading at the end warns and steps one past the length, and that extra step marks the
    // warning as given: on three bytes, position 3 warns and becomes 4, while position 4 stays put
    // in silence.
    struct Case {
        const char* what;
        bool mounted;
        std::vector<uint8_t> bytes;
        int32_t position;
        int expect_byte; // -1: the ROM routine runs on
        int32_t expect_position;
        std::vector<int> expect_warnings;
    };
    // clang-format off
    const Case cases[] = {
        {"no tape", false, {}, 0, -1, 0, {}},
        {"inside the tape", true, {0x10, 0x20, 0x30}, 1, 0x20, 2, {}},
        {"last byte", true, {0x10, 0x20, 0x30}, 2, 0x30, 3, {}},
        {"at the end", true, {0x10, 0x20, 0x30}, 3, -1, 4, {22}},
        {"past the end stays silent", true, {0x10, 0x20, 0x30}, 4, -1, 4, {}},
        {"empty tape", true, {}, 0, -1, 1, {22}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty unit, which the case without a tape relies on.
        drop_tape();
        if (c.mounted)
            mount("read.k7", c.bytes);
        // Set directly, because tape_set_position would clamp 4 to the length of 3 and the case
        // past the end could not be reached.
        tape.position = c.position;
        seen.warnings.clear();
        EXPECT_EQ(trap_read(), c.expect_byte);
        EXPECT_EQ(tape.position, c.expect_position);
        EXPECT_EQ(seen.warnings, c.expect_warnings);
        EXPECT_FALSE(tape.modified);
    }
}

TEST_F(TapeTest, ReadingAtTheEndWarnsOnceUntilRewound)
{
    // With one byte, the first read moves from 0 to 1, the second warns and moves to 2, and the
    // third changes nothing. Rewinding brings the position back inside the tape, so the byte can
    // be read again.
    mount("end.k7", {0xAA});
    EXPECT_EQ(trap_read(), 0xAA);
    EXPECT_EQ(trap_read(), -1);
    EXPECT_EQ(trap_read(), -1);
    EXPECT_EQ(seen.warnings, std::vector<int>{22});
    EXPECT_EQ(tape.position, 2);
    tape_set_position(vg5000, 0); // the dialog's "|<"
    EXPECT_EQ(trap_read(), 0xAA);
}

TEST_F(TapeTest, WriteTrapStoresOrRefuses)
{
    struct Case {
        const char* what;
        bool mounted;
        int32_t write_protected;
        int32_t audible;
        int32_t position; // before the write, on the tape {1, 2, 3}
        // The trap point here does not by itself mean a refusal: an audible write is stored and
        // still leaves the ROM routine to run. The expected bytes tell the two apart.
        uint16_t expect_pc;
        std::vector<uint8_t> expect_bytes;
        int32_t expect_position;
        std::vector<int> expect_warnings;
    };
    const std::vector<uint8_t> t = {1, 2, 3};
    // clang-format off
    const Case cases[] = {
        {"no tape", false, 0, 0, 0, kWriteTrap, {}, 0, {}},
        {"write-protected", true, 1, 0, 3, kWriteTrap, t, 3, {24}},
        {"appended, silent", true, 0, 0, 3, kWriteReturn, {1, 2, 3, 9}, 4, {}},
        {"appended, audible: the ROM sends the bits too", true, 0, 1, 3, kWriteTrap, {1, 2, 3, 9}, 4, {}},
        {"overwritten in place", true, 0, 0, 1, kWriteReturn, {1, 9, 3}, 2, {}},
        {"after a read past the end: the skipped byte is 0", true, 0, 0, 4, kWriteReturn, {1, 2, 3, 0, 9}, 5, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop_tape();
        if (c.mounted)
            mount("write.k7", t);
        tape.write_protected = c.write_protected;
        // Position 4 on three bytes is the state left by a read past the end. The write then fills
        // index 3 with 0, puts 9 at index 4 and leaves both length and position at 5.
        tape.position = c.position;
        config.tape_audible = c.audible;
        seen.warnings.clear();
        EXPECT_EQ(trap_write(9), c.expect_pc);
        // Without a tape the length is 0, so this compares an empty range.
        EXPECT_EQ(std::vector<uint8_t>(tape.data, tape.data + tape.length), c.expect_bytes);
        EXPECT_EQ(tape.position, c.expect_position);
        // The modified flag follows the storing of the byte and not the PC, so the audible case
        // sets it too.
        EXPECT_EQ(tape.modified, c.mounted && !c.write_protected ? 1 : 0);
        EXPECT_EQ(seen.warnings, c.expect_warnings);
    }
}

// A refused recording is said once, and stays refused to its end even when writing is
// allowed meanwhile; the next recording, after a quiet second, is written.
TEST_F(TapeTest, WriteProtectionWarnsOncePerRecordingAndRefusesItWhole)
{
    // The clock stands still between trap calls, so writes count as one recording until the test
    // moves cycle_clock on by the quiet time.
    mount("protected.k7", {5, 6});
    tape.write_protected = true;
    for (int i = 0; i < 3; i++)
        trap_write(0x77);
    EXPECT_EQ(seen.warnings, (std::vector<int>{24}));
    tape.write_protected = false;
    // Protection is off by now, but this byte belongs to the recording already refused; storing it
    // would leave a recording without its beginning on the tape.
    trap_write(0x78);
    EXPECT_EQ(tape.length, 2);
    // Kilohertz times 1000 gives cycles per second: 4000 kHz would be 4,000,000 cycles for each
    // quiet second. Widening to 64 bits first keeps the product from overflowing an int.
    machine.cycle_clock += int64_t(config.cpu_khz) * 1000 * kTapeQuietSeconds;
    trap_write(0x79);
    // The four refused writes did not move the tape, so the new recording starts at position 0 and
    // replaces the 5.
    EXPECT_EQ(tape.position, 1);
    EXPECT_EQ(tape.data[0], 0x79);
    EXPECT_EQ(seen.warnings, (std::vector<int>{24}));
    tape.write_protected = true;
    // A second quiet time begins another recording, so its refusal is announced again.
    machine.cycle_clock += int64_t(config.cpu_khz) * 1000 * kTapeQuietSeconds;
    trap_write(0x77);
    EXPECT_EQ(seen.warnings, (std::vector<int>{24, 24}));
    EXPECT_EQ(tape.length, 2);
    EXPECT_TRUE(tape_flush(vg5000));
    EXPECT_EQ(read_file(file("protected.k7")), (std::vector<uint8_t>{0x79, 6}));
}

// A tape the user creates is writable at once.
TEST_F(TapeTest, NewFileIsAnEmptyWritableTapeThatGrows)
{
    // The file does not exist yet: loading the path creates it and mounts it empty.
    ASSERT_TRUE(tape_load_path(vg5000, file("new.k7").c_str()));
    EXPECT_TRUE(std::filesystem::exists(file("new.k7")));
    EXPECT_TRUE(tape.mounted);
    EXPECT_EQ(tape.length, 0);
    EXPECT_FALSE(tape.write_protected);
    EXPECT_EQ(tape.path, file("new.k7"));
    // Far beyond the spare room allocated at mounting.
    for (int i = 0; i < 20000; i++)
        trap_write(static_cast<uint8_t>(i));
    EXPECT_EQ(tape.length, 20000);
    // The buffer keeps room for at least one byte beyond the length, even after it has grown.
    EXPECT_LE(tape.length + 1, tape.capacity);
    EXPECT_TRUE(seen.warnings.empty());
    ASSERT_TRUE(tape_unload(vg5000));
    const std::vector<uint8_t> bytes = read_file(file("new.k7"));
    ASSERT_EQ(bytes.size(), 20000u);
    // The values wrap at 256, so the last byte is 19999 - 78 * 256 = 31.
    EXPECT_EQ(bytes[19999], static_cast<uint8_t>(19999));
}

TEST_F(TapeTest, CounterAndStatusFollowEvery512Bytes)
{
    mount("count.k7", {});
    // Cleared after mounting, so that only the updates caused by the writes are counted.
    seen.status_updates = seen.counter_refreshes = 0;
    for (int i = 0; i < 1100; i++)
        trap_write(0);
    // Going from 0 to 1100 passes 512 and 1024, hence two updates; the 76 bytes after that cause
    // none.
    EXPECT_EQ(seen.counter_refreshes, 2);
    EXPECT_EQ(seen.status_updates, 2);
    // The 1100 reads that follow end exactly at the tape's length, so none of them runs into the
    // end.
    tape.position = 0;
    seen.status_updates = seen.counter_refreshes = 0;
    for (int i = 0; i < 1100; i++)
        trap_read();
    EXPECT_EQ(seen.counter_refreshes, 2);
    EXPECT_EQ(seen.status_updates, 2);
}

TEST_F(TapeTest, SetPositionClampsToTheTape)
{
    // The length itself is a valid position, since that is where a write appends. Requests outside
    // 0 to 1300 go to the nearer end: -5 to 0 and 1400 to 1300.
    mount("pos.k7", std::vector<uint8_t>(1300, 0));
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, 0}, {0, 0}, {600, 600}, {1300, 1300}, {1400, 1300}};
    for (auto [asked, expected] : cases) {
        tape_set_position(vg5000, asked);
        EXPECT_EQ(tape.position, expected) << asked;
    }
    drop_tape();
    tape_set_position(vg5000, 512); // no tape: nothing to move
    EXPECT_EQ(tape.position, 0);
}

TEST_F(TapeTest, StatusTexts)
{
    // An empty unit shows nothing in the status bar, while the counter text still reads zero.
    EXPECT_EQ(tape_status_counter(tape, wav_tape), "");
    EXPECT_EQ(tape_status_name(tape), "");
    EXPECT_EQ(tape_counter_text(tape, wav_tape), "0000");
    mount("game.k7", std::vector<uint8_t>(1300, 0));
    tape_set_position(vg5000, 600);
    // The counter counts whole blocks of 512 bytes: 600 / 512 gives 1 for the position and 1300 /
    // 512 gives 2 for the length.
    EXPECT_EQ(tape_status_counter(tape, wav_tape), "0001/0002");
    EXPECT_EQ(tape_status_name(tape), "(W) game.k7");
    EXPECT_EQ(tape_counter_text(tape, wav_tape), "0001");
    tape.write_protected = true;
    EXPECT_EQ(tape_status_name(tape), "(R) game.k7");
    EXPECT_EQ(tape_file_name_part("/a/b/c.k7"), "c.k7");
    // A path without a slash has no name part to return, so the result is empty and not the whole
    // string.
    EXPECT_EQ(tape_file_name_part("c.k7"), "");
}

TEST_F(TapeTest, DirectoryScanFindsRecordings)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Each entry is a four-digit number, the name, a tab and the type in two hex digits.
        std::vector<std::string> expect;
    };
    std::vector<uint8_t> at_1000(1000, 0x00);
    const std::vector<uint8_t> hello = recording("HELLO", 0x20);
    at_1000.insert(at_1000.end(), hello.begin(), hello.end());
    // The second recording follows directly at offset 42, so the scan has to resume right behind
    // the first. ABCDEF fills all six name bytes and is ended by the zero in byte 17.
    std::vector<uint8_t> two = recording("ABCDEF", 0x01);
    const std::vector<uint8_t> second = recording("Z", 0x20);
    two.insert(two.end(), second.begin(), second.end());
    std::vector<uint8_t> cut = recording("CUT", 0x20);
    cut.pop_back(); // the tenth sync byte lies beyond the end
    std::vector<uint8_t> no_zero = recording("NAME", 0x20);
    no_zero[17] = 'X';
    // clang-format off
    const Case cases[] = {
        {"32 bytes of lead-in", std::vector<uint8_t>(32, 0xD3), {}},
        {"at offset 1000", at_1000, {"0002 : HELLO\t20"}},
        {"two in tape order", two, {"0000 : ABCDEF\t01", "0000 : Z\t20"}},
        {"last sync byte beyond the end", cut, {}},
        {"header byte 17 not zero", no_zero, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop_tape();
        mount("scan.k7", c.bytes);
        EXPECT_EQ(tape_list_files(tape), c.expect);
    }
    drop_tape();
    mount("scan.k7", at_1000);
    // The number in the listing is not the counter at the recording's first byte: 1000 / 512 gives
    // 1 here, while the scan lists the same recording under 0002.
    tape_set_position(vg5000, 1000);
    EXPECT_EQ(tape_counter_text(tape, wav_tape), "0001");
}

TEST_F(TapeTest, MountFailuresLeaveTheUnitEmpty)
{
    std::filesystem::create_directory(file("folder.k7"));
    // With its extension the file name has 303 characters, more than the 255 bytes common file
    // systems allow, so the file can be neither opened nor created.
    const std::string too_long = dir + "/" + std::string(300, 'x') + ".k7";
    for (const std::string& path : {file("folder.k7"), too_long}) {
        SCOPED_TRACE(path);
        seen.warnings.clear();
        // The result is true although nothing gets mounted: it tells that the previous tape could
        // be left, and the failed mount is reported by warning 20. False is for a tape that could
        // not be written back.
        EXPECT_TRUE(tape_load_path(vg5000, path.c_str()));
        EXPECT_FALSE(tape.mounted);
        EXPECT_EQ(tape.path[0], '\0');
        EXPECT_EQ(tape.data, nullptr);
        EXPECT_EQ(seen.warnings, std::vector<int>{20});
    }
    EXPECT_TRUE(std::filesystem::is_directory(file("folder.k7")));
}

TEST_F(TapeTest, RemountAtResetRereadsTheFile)
{
    mount("reset.k7", {1, 2, 3});
    tape.position = 2;
    // The file changes while the tape in memory is unmodified, so the reset has nothing to write
    // back and takes the new bytes.
    write_file(file("reset.k7"), {4, 5});
    tape_load(vg5000, false);
    EXPECT_TRUE(tape.mounted);
    EXPECT_EQ(tape.position, 0);
    EXPECT_EQ(tape.length, 2);
    EXPECT_FALSE(tape.write_protected); // kept from the settings, not forced
    // The file disappeared: silently empty at a reset, warning Msg::tape_open_error when mounting
    // interactively.
    std::filesystem::remove(file("reset.k7"));
    tape_load(vg5000, false);
    EXPECT_FALSE(tape.mounted);
    EXPECT_EQ(tape.path[0], '\0');
    EXPECT_TRUE(seen.warnings.empty());
    // The failed load cleared the path, so it is filled in again by hand before the interactive
    // attempt.
    std::snprintf(tape.path, sizeof tape.path, "%s", file("gone.k7").c_str());
    tape_load(vg5000, true);
    EXPECT_EQ(seen.warnings, std::vector<int>{20});
}

TEST_F(TapeTest, ModifiedTapeIsWrittenBackBeforeItIsLeft)
{
    // Unloading, mounting another file, and a reset's re-read each write the bytes first.
    for (int way = 0; way < 3; way++) {
        SCOPED_TRACE(way);
        drop_tape();
        mount("first.k7", {1});
        // Position 1 is the end of the one-byte tape, so the write appends and the file should
        // become {1, 2}.
        tape_set_position(vg5000, 1);
        trap_write(2);
        write_file(file("second.k7"), {7});
        if (way == 0)
            EXPECT_TRUE(tape_unload(vg5000));
        else if (way == 1)
            EXPECT_TRUE(tape_load_path(vg5000, file("second.k7").c_str()));
        else
            tape_load(vg5000, false);
        EXPECT_EQ(read_file(file("first.k7")), (std::vector<uint8_t>{1, 2}));
        EXPECT_FALSE(tape.modified);
    }
    // This holds for the last round alone: after the first way the unit would be empty, after the
    // second it would hold the one byte of the other file.
    EXPECT_EQ(tape.length, 2); // the reset re-read the file just written
    // Exactly the two tapes remain, so writing back leaves no extra file behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"first.k7", "second.k7"}));
}

TEST_F(TapeTest, WriteBackKeepsPermissionsAndFollowsLinks)
{
    write_file(file("real.k7"), {1});
    // These permissions differ from the 0644 a new file commonly gets, so a write-back that loses
    // the old mode is noticed.
    chmod(file("real.k7").c_str(), 0640);
    // The target is relative and is resolved from the link's own directory, not from the directory
    // the tests run in.
    ASSERT_EQ(symlink("real.k7", file("link.k7").c_str()), 0);
    ASSERT_TRUE(tape_load_path(vg5000, file("link.k7").c_str()));
    tape.write_protected = false;
    trap_write(9);
    ASSERT_TRUE(tape_flush(vg5000));
    // Replacing the link with a regular file would break it and leave the old byte in the real
    // file, so the link and the target's bytes are both checked.
    EXPECT_TRUE(std::filesystem::is_symlink(file("link.k7")));
    EXPECT_EQ(read_file(file("real.k7")), (std::vector<uint8_t>{9}));
    struct stat st {};
    ASSERT_EQ(stat(file("real.k7").c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TapeTest, FailedWriteBackKeepsTheOldFileAndTheBytes)
{
    // The K7 file replaced by a directory, or its directory gone: nothing can be written.
    std::filesystem::create_directory(file("sub"));
    write_file(file("sub/a.k7"), {1, 2});
    ASSERT_TRUE(tape_load_path(vg5000, file("sub/a.k7").c_str()));
    tape.write_protected = false;
    tape_set_position(vg5000, 2);
    trap_write(3);
    // The tape keeps the old path, whose directory no longer exists, so writing back fails while
    // the original file survives under the new directory.
    std::filesystem::rename(file("sub"), file("moved"));
    EXPECT_FALSE(tape_flush(vg5000));
    EXPECT_TRUE(tape.modified);
    EXPECT_FALSE(tape_unload(vg5000)); // kept mounted: unloading would lose the byte
    EXPECT_TRUE(tape.mounted);
    // The load gives up before it touches the new path, so the other file is not even created.
    EXPECT_FALSE(tape_load_path(vg5000, file("other.k7").c_str()));
    EXPECT_TRUE(tape.mounted);
    EXPECT_FALSE(std::filesystem::exists(file("other.k7")));
    tape_load(vg5000, false); // a reset keeps the bytes in memory, rewound
    EXPECT_TRUE(tape.mounted);
    EXPECT_EQ(tape.length, 3);
    EXPECT_EQ(tape.position, 0);
    EXPECT_TRUE(tape.modified);
    EXPECT_EQ(read_file(file("moved/a.k7")), (std::vector<uint8_t>{1, 2}));

    std::filesystem::create_directory(file("sub"));
    // Now the directory exists again but a directory stands where the file belongs, so the failure
    // comes from the target itself and it must not be replaced.
    std::filesystem::create_directory(file("sub/a.k7"));
    EXPECT_FALSE(tape_flush(vg5000));
    EXPECT_TRUE(std::filesystem::is_directory(file("sub/a.k7")));
    EXPECT_EQ(entries("sub"), std::vector<std::string>{"a.k7"}); // no temporary file left

    std::filesystem::remove(file("sub/a.k7"));
    EXPECT_TRUE(tape_flush(vg5000)); // retried at the next flush
    EXPECT_EQ(read_file(file("sub/a.k7")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(seen.warnings.empty()); // the core stays silent; callers report
}

TEST_F(TapeTest, WriteBackCutShortLeavesTheOldFileIntact)
{
    // A file size limit makes the write fail half-way, as a full disk would.
    const std::vector<uint8_t> old(100, 0x5A);
    mount("full.k7", old);
    // Writing starts at position 0, replaces the 100 old bytes and grows the tape to 5000, well
    // over the limit of 1000 set below.
    for (int i = 0; i < 5000; i++)
        trap_write(0x11);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
    // the write returns an error that the flush can handle.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handler are restored, so that
    // neither affects the reporting or later file writes.
    const bool flushed = tape_flush(vg5000);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(flushed);
    EXPECT_TRUE(tape.modified);
    EXPECT_EQ(read_file(file("full.k7")), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"full.k7"});
    // The bytes stayed in memory, so the same flush succeeds once the limit is gone.
    EXPECT_TRUE(tape_flush(vg5000));
    EXPECT_EQ(read_file(file("full.k7")).size(), 5000u);
}

TEST_F(TapeTest, TapeGrowthIsBounded)
{
    // A sparse file one byte short of the largest tape: one more byte fits, the next does not.
    const std::string path = file("huge.k7");
    write_file(path, {});
    // Extending the file this way needs no data written; the added bytes read as zero.
    std::filesystem::resize_file(path, kTapeMaxLength - 1);
    ASSERT_TRUE(tape_load_path(vg5000, path.c_str()));
    ASSERT_EQ(tape.length, kTapeMaxLength - 1);
    tape.write_protected = false;
    tape_set_position(vg5000, tape.length);
    EXPECT_EQ(trap_write(0x42), kWriteReturn);
    EXPECT_EQ(tape.length, kTapeMaxLength);
    EXPECT_TRUE(seen.warnings.empty());
    // At the largest length the write is refused with warning 43 and the ROM routine runs on.
    // Length, position and the last byte stay as the previous write left them.
    EXPECT_EQ(trap_write(0x43), kWriteTrap);
    EXPECT_EQ(seen.warnings, std::vector<int>{43});
    EXPECT_EQ(tape.length, kTapeMaxLength);
    EXPECT_EQ(tape.position, kTapeMaxLength);
    EXPECT_EQ(tape.data[kTapeMaxLength - 1], 0x42);
    drop_tape();

    // A longer file is not mounted.
    std::filesystem::resize_file(path, kTapeMaxLength + 1);
    seen.warnings.clear();
    ASSERT_TRUE(tape_load_path(vg5000, path.c_str()));
    EXPECT_FALSE(tape.mounted);
    EXPECT_EQ(seen.warnings, std::vector<int>{20});
}

} // namespace
