// F12: a PNG under the first free number, on past 99, the box it ends with, and nothing written
// where the folder is missing.
#include <filesystem>

#include "devices/display.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "media/numbered_name.h"
#include "media/screenshot_png.h"
#include "media/start_dir.h"
#include "support/storage_fixture.h"
#include "support/test_machine.h"
#include "system/scheduler.h"
#include "system/screenshot_quick.h"
#include "system/vg5000.h"

using namespace storage_test;

namespace {

// Saves screenshots into the storage fixture's folder and checks both the file and the FileBox
// that reports it. The tests fill the folder with empty numbered files first, so the name picked
// shows how the free number is found. Display and run state are globals shared between tests, so
// SetUp puts them back after the base class has run; the first test, for one, leaves full screen
// on.
class ScreenshotQuickTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        display.full_screen = false;
        run_state.paused = false;
    }
};

TEST_F(ScreenshotQuickTest, WritesAPngUnderTheFirstFreeNumber)
{
    write_file(numbered_path(1, ".png"), {});
    write_file(numbered_path(2, ".png"), {});
    write_file(numbered_path(3, ".bmp"), {}); // another kind: its number is free
    FileBox box = screenshot_quick_save(vg5000);
    EXPECT_FALSE(run_state.paused);
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.title, Msg::screenshot_saved);
    EXPECT_TRUE(box.detail_alone);
    EXPECT_EQ(box.detail, dir + "/tarvik03.png");
    // The expected bytes are encoded again from the same screen, which works because no emulated
    // time passes in between.
    EXPECT_EQ(read_file(numbered_path(3, ".png")), screenshot_png(ef9345, screen));
    // Still empty, so the existing file was not overwritten.
    EXPECT_TRUE(read_file(numbered_path(1, ".png")).empty());

    display.full_screen = true; // written, nothing shown
    box = screenshot_quick_save(vg5000);
    EXPECT_EQ(box.show, 0);
    EXPECT_TRUE(std::filesystem::exists(numbered_path(4, ".png")));
}

TEST_F(ScreenshotQuickTest, NumbersGoOnPast99)
{
    // Takes every two-digit number, so the next name has to grow from tarvik99 to tarvik100.
    for (int n = 1; n <= 99; n++)
        write_file(numbered_path(n, ".png"), {});
    FileBox box = screenshot_quick_save(vg5000);
    EXPECT_EQ(box.title, Msg::screenshot_saved);
    EXPECT_EQ(box.detail, dir + "/tarvik100.png");
    EXPECT_EQ(read_file(dir + "/tarvik100.png"), screenshot_png(ef9345, screen));
    for (int n = 1; n <= 99; n++)
        EXPECT_TRUE(read_file(numbered_path(n, ".png")).empty());
    EXPECT_EQ(screenshot_quick_save(vg5000).detail, dir + "/tarvik101.png");
    // The 99 empty files plus the two screenshots; a leftover temporary file would make it more.
    EXPECT_EQ(entries().size(), 101u);
}

TEST_F(ScreenshotQuickTest, NowhereToWriteIsSaid)
{
    start_dir = dir + "/missing/";
    const FileBox box = screenshot_quick_save(vg5000);
    EXPECT_EQ(box.title, Msg::screenshot_error);
    EXPECT_EQ(box.text, Msg::file_write_error);
    // The box names the path that was tried, and the number is 01 because a missing folder holds
    // no taken names.
    EXPECT_EQ(box.detail, dir + "/missing/tarvik01.png");
}

} // namespace
