// The state slots: the store's files, dates and thumbnails with any content, the slots saved and
// restored as machine states (and taken by the quick restore), the snapshots earlier versions
// left in them listed and restored, empty and damaged slots, the current slot going round.
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "ef9345/screen_buffer.h"
#include "machine/machine.h"
#include "media/screenshot_png.h"
#include "media/user_folders.h"
#include "support/storage_fixture.h"
#include "support/test_machine.h"
#include "system/machine_state.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/slot_commands.h"
#include "system/snapshot.h"
#include "system/state_slots.h"
#include "system/vg5000.h"
#include "z80/z80.h"

using namespace storage_test;

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The RGB rows (each after its filter byte) of a PNG with a single IDAT chunk.
std::vector<uint8_t> png_rows(const std::vector<uint8_t>& png, uint32_t* width, uint32_t* height)
{
    *width = be32(png, 16);
    *height = be32(png, 20);
    const size_t idat = 8 + 12 + 13; // signature, IHDR chunk
    EXPECT_EQ(std::memcmp(&png[idat + 4], "IDAT", 4), 0);
    std::vector<uint8_t> rows(size_t(*height) * (1 + *width * 3));
    uLongf size = rows.size();
    EXPECT_EQ(uncompress(rows.data(), &size, &png[idat + 8], be32(png, idat)), Z_OK);
    EXPECT_EQ(size, rows.size());
    return rows;
}

// A content that is not a snapshot: the store must handle it all the same.
std::string written_to;
bool write_marker(Vg5000&, const char* path)
{
    written_to = path;
    write_file(path, {'S', 'T'});
    return true;
}
bool read_marker(Vg5000&, const char* path, FileBox* refusal)
{
    if (read_file(path) == std::vector<uint8_t>{'S', 'T'})
        return true;
    *refusal = file_box_message(Msg::snapshot_error, MsgWith::file_unreadable, path);
    return false;
}
const StateSlotContent kMarkerContent = {".st", write_marker, read_marker};

class StateSlotsTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        user_folders = UserFolders{};
        state_slot_current = 1;
        last_snapshot.clear();
        run_state.paused = false;
        machine.rom_usable[0] = machine.rom_usable[1] = false;
    }
};

TEST_F(StateSlotsTest, StoreNamesDatesAndPicturesAnyContent)
{
    // The screen: a left half white and a right half black within the first thumbnail pixel's
    // 9 x 3 block (mean 5 * 255 / 9 per line), red everywhere else.
    for (uint32_t& p : screen.pixels)
        p = 0xFF0000;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            screen.pixels[y * kScreenWidth + x] = x < 5 ? 0xFFFFFF : 0x000000;

    EXPECT_FALSE(state_slot_entry(4, kMarkerContent).used);
    const auto before = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    ASSERT_TRUE(state_slot_save(vg5000, 4, kMarkerContent));
    EXPECT_EQ(written_to, dir + "/slots/slot4.st");
    EXPECT_EQ(state_slot_current, 4);

    const StateSlotEntry e = state_slot_entry(4, kMarkerContent);
    EXPECT_TRUE(e.used);
    EXPECT_EQ(e.number, 4);
    EXPECT_EQ(e.path, dir + "/slots/slot4.st");
    EXPECT_EQ(e.thumbnail, dir + "/slots/slot4.png");
    EXPECT_GE(e.saved, before - 1);
    EXPECT_LE(e.saved, before + 5);
    EXPECT_EQ(state_slot_time_text(e.saved).size(), 19u); // YYYY-MM-DD HH:MM:SS

    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> rows = png_rows(read_file(e.thumbnail), &w, &h);
    EXPECT_EQ(w, uint32_t(kThumbnailWidth));
    EXPECT_EQ(h, uint32_t(kThumbnailHeight));
    const uint8_t grey = uint8_t((5 * 255 + 4) / 9);
    EXPECT_EQ(rows[0], 0); // filter byte
    EXPECT_EQ((std::vector<uint8_t>{rows[1], rows[2], rows[3]}),
              (std::vector<uint8_t>{grey, grey, grey}));
    EXPECT_EQ((std::vector<uint8_t>{rows[4], rows[5], rows[6]}),
              (std::vector<uint8_t>{0xFF, 0, 0}));
    const size_t last = rows.size() - 3;
    EXPECT_EQ((std::vector<uint8_t>{rows[last], rows[last + 1], rows[last + 2]}),
              (std::vector<uint8_t>{0xFF, 0, 0}));

    // Numbers out of range name nothing and write nothing.
    for (int n : {0, kStateSlotCount + 1, -3}) {
        EXPECT_EQ(state_slot_entry(n, kMarkerContent).number, 0) << n;
        EXPECT_FALSE(state_slot_save(vg5000, n, kMarkerContent)) << n;
        FileBox box;
        EXPECT_FALSE(state_slot_load(vg5000, n, kMarkerContent, &box)) << n;
        EXPECT_EQ(box.show, 0) << n;
    }
    EXPECT_EQ(entries("slots"), (std::vector<std::string>{"slot4.png", "slot4.st"}));
    EXPECT_EQ(state_slot_current, 4);
}

TEST_F(StateSlotsTest, SlotHoldsTheMachineStateAndBecomesTheQuickOne)
{
    hard_reset(vg5000);
    machine.rom_usable[0] = machine.rom_usable[1] = true; // the state names the ROM it runs
    machine.ram[100] = 0x5A;
    cpu.PC = 0x4321;
    cpu.WZ = 0x1234; // beyond what a snapshot holds
    SlotResult r = slot_command_save(vg5000, 2);
    ASSERT_TRUE(r.done);
    EXPECT_FALSE(run_state.paused);
    EXPECT_EQ(last_snapshot, dir + "/slots/slot2.tvs");
    EXPECT_EQ(state_slot_current, 2);
    EXPECT_EQ(read_file(last_snapshot), machine_state_bytes(vg5000));
    EXPECT_EQ(entries("slots"), (std::vector<std::string>{"slot2.png", "slot2.tvs"}));

    machine.ram[100] = 0;
    cpu.PC = 0;
    cpu.WZ = 0;
    state_slot_current = 7;
    last_snapshot.clear();
    r = slot_command_load(vg5000, 2);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(machine.ram[100], 0x5A);
    EXPECT_EQ(cpu.PC, 0x4321);
    EXPECT_EQ(cpu.WZ, 0x1234);
    EXPECT_EQ(state_slot_current, 2);
    EXPECT_EQ(last_snapshot, dir + "/slots/slot2.tvs");

    // The quick restore (F8) now takes the slot last used.
    machine.ram[100] = 0;
    EXPECT_EQ(snapshot_quick_load(vg5000).show, 0);
    EXPECT_EQ(machine.ram[100], 0x5A);
}

TEST_F(StateSlotsTest, SnapshotsOfEarlierVersionsAreListedRestoredAndReplaced)
{
    namespace fs = std::filesystem;
    hard_reset(vg5000);
    machine.rom_usable[0] = machine.rom_usable[1] = true;
    fs::create_directories(dir + "/slots");
    const std::string mrx = dir + "/slots/slot6.mrx";
    const std::string tvs = dir + "/slots/slot6.tvs";
    machine.ram[100] = 0x6B;
    ASSERT_TRUE(snapshot_save(vg5000, mrx.c_str()));
    machine.ram[100] = 0x7C;
    ASSERT_TRUE(machine_state_save(vg5000, tvs.c_str()));
    const auto now = fs::file_time_type::clock::now();
    // Which file the slot shows and restores: the newer one, the state on a tie, the one
    // there when alone.
    // clang-format off
    const struct { int mrx_age, tvs_age; std::string want; uint8_t ram; } cases[] = {
        {10, -1, mrx, 0x6B}, {-1, 10, tvs, 0x7C}, {10, 20, mrx, 0x6B}, {20, 10, tvs, 0x7C},
        {10, 10, tvs, 0x7C},
    };
    // clang-format on
    const std::vector<uint8_t> mrx_bytes = read_file(mrx), tvs_bytes = read_file(tvs);
    for (const auto& c : cases) {
        fs::remove(mrx);
        fs::remove(tvs);
        if (c.mrx_age >= 0) {
            write_file(mrx, mrx_bytes);
            fs::last_write_time(mrx, now - std::chrono::seconds(c.mrx_age));
        }
        if (c.tvs_age >= 0) {
            write_file(tvs, tvs_bytes);
            fs::last_write_time(tvs, now - std::chrono::seconds(c.tvs_age));
        }
        const StateSlotEntry e = state_slot_entry(6, kMachineStateSlotContent);
        EXPECT_TRUE(e.used);
        EXPECT_EQ(e.path, c.want) << c.mrx_age << " " << c.tvs_age;
        EXPECT_EQ(e.content, c.want == mrx ? &kSnapshotSlotContent : &kMachineStateSlotContent);
        machine.ram[100] = 0;
        last_snapshot.clear();
        const SlotResult r = slot_command_load(vg5000, 6);
        EXPECT_TRUE(r.done) << file_box_text(r.box);
        EXPECT_EQ(machine.ram[100], c.ram) << c.mrx_age << " " << c.tvs_age;
        EXPECT_EQ(last_snapshot, c.want);
        // F8 restores the same file, whatever its kind.
        machine.ram[100] = 0;
        EXPECT_EQ(snapshot_quick_load(vg5000).show, 0);
        EXPECT_EQ(machine.ram[100], c.ram);
    }

    // Saving the slot again replaces the old snapshot with a state.
    fs::remove(tvs);
    write_file(mrx, mrx_bytes);
    machine.ram[100] = 0x8D;
    ASSERT_TRUE(slot_command_save(vg5000, 6).done);
    EXPECT_EQ(entries("slots"), (std::vector<std::string>{"slot6.png", "slot6.tvs"}));
    EXPECT_EQ(state_slot_entry(6, kMachineStateSlotContent).content, &kMachineStateSlotContent);
}

TEST_F(StateSlotsTest, EmptyAndDamagedSlotsChangeNothing)
{
    machine.ram[100] = 0x11;
    SlotResult r = slot_command_load(vg5000, 5);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.box.show, 0); // empty: nothing to say but that
    EXPECT_EQ(state_slot_current, 1);

    // A damaged state, and a damaged snapshot of an earlier version: each refused with its
    // own message, the file kept.
    std::filesystem::create_directories(dir + "/slots");
    const std::vector<uint8_t> damaged(100, 0);
    const struct {
        const char* file;
        MsgWith message;
    } files[] = {{"slot5.tvs", MsgWith::state_foreign}, {"slot5.mrx", MsgWith::snapshot_too_short}};
    for (const auto& f : files) {
        const std::string path = dir + "/slots/" + f.file;
        write_file(path, damaged);
        r = slot_command_load(vg5000, 5);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.box.show, 1);
        EXPECT_EQ(r.box.text, msg_plain(f.message)) << f.file;
        EXPECT_EQ(r.box.detail, path);
        EXPECT_EQ(machine.ram[100], 0x11);
        EXPECT_EQ(state_slot_current, 1);
        EXPECT_TRUE(last_snapshot.empty());
        EXPECT_EQ(read_file(path), damaged);
        std::filesystem::remove(path);
    }

    // A slot whose state cannot be written says so and stays as it was, its old snapshot
    // with it.
    write_file(dir + "/slots/slot5.mrx", damaged);
    std::filesystem::create_directories(dir + "/slots/slot5.tvs/x");
    r = slot_command_save(vg5000, 5);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.box.text, msg_plain(MsgWith::file_write_error));
    EXPECT_EQ(state_slot_current, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/slots/slot5.png"));
    EXPECT_EQ(read_file(dir + "/slots/slot5.mrx"), damaged);
}

TEST_F(StateSlotsTest, StartupTakesTheNewerOfSlotAndNumberedSnapshot)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/slots");
    const std::string slot = dir + "/slots/slot3.tvs";
    const std::string numbered = dir + "/tarvik01.mrx";
    write_file(slot, {1});
    write_file(numbered, {1});
    const auto now = fs::file_time_type::clock::now();
    // clang-format off
    const struct { int current; int slot_age, numbered_age; int want_current; std::string want; }
    cases[] = {
        {3, 10, 20, 3, slot},     // the slot is newer
        {3, 20, 10, 3, numbered}, // the numbered snapshot is newer
        {4, 10, 20, 4, numbered}, // the current slot is empty
        {12, 10, 20, 1, numbered}, // out of range: slot 1, empty
    };
    // clang-format on
    for (const auto& c : cases) {
        fs::last_write_time(slot, now - std::chrono::seconds(c.slot_age));
        fs::last_write_time(numbered, now - std::chrono::seconds(c.numbered_age));
        snapshot_find_last(vg5000);
        slot_commands_startup(vg5000, c.current);
        EXPECT_EQ(state_slot_current, c.want_current) << c.current;
        EXPECT_EQ(last_snapshot, c.want) << c.current;
    }
    fs::remove(numbered);
    snapshot_find_last(vg5000);
    slot_commands_startup(vg5000, 3);
    EXPECT_EQ(last_snapshot, slot); // no numbered snapshot at all
}

TEST_F(StateSlotsTest, CurrentSlotGoesRound)
{
    // clang-format off
    const struct { int from, delta, to; } cases[] = {
        {1, 1, 2}, {8, 1, 9}, {9, 1, 1}, {1, -1, 9}, {5, -1, 4}, {9, -1, 8},
    };
    // clang-format on
    for (const auto& c : cases) {
        state_slot_current = c.from;
        EXPECT_EQ(state_slot_step(vg5000, c.delta), c.to) << c.from << " " << c.delta;
        EXPECT_EQ(state_slot_current, c.to);
    }
}

} // namespace
