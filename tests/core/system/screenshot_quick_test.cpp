// F12: the first free tarvikNN.bmp, the box it ends with, and nothing written when all 99 exist.
#include <filesystem>

#include "devices/display.h"
#include "machine/scheduler.h"
#include "media/numbered_name.h"
#include "media/screenshot.h"
#include "media/start_dir.h"
#include "support/storage_fixture.h"
#include "system/screenshot_quick.h"

using namespace storage_test;

namespace {

class ScreenshotQuickTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        display.full_screen = 0;
        run_state.paused = false;
    }
};

TEST_F(ScreenshotQuickTest, WritesTheFirstFreeNumber)
{
    write_file(numbered_path(1, ".bmp"), {});
    write_file(numbered_path(2, ".bmp"), {});
    FileBox box = screenshot_quick_save();
    EXPECT_FALSE(run_state.paused);
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.title, Msg::screenshot_saved);
    EXPECT_TRUE(box.detail_alone);
    EXPECT_EQ(box.detail, numbered_path(3, ".bmp"));
    EXPECT_EQ(read_file(numbered_path(3, ".bmp")), screenshot_bmp());
    EXPECT_TRUE(read_file(numbered_path(1, ".bmp")).empty());

    display.full_screen = 1; // written, nothing shown
    box = screenshot_quick_save();
    EXPECT_EQ(box.show, 0);
    EXPECT_TRUE(std::filesystem::exists(numbered_path(4, ".bmp")));
}

TEST_F(ScreenshotQuickTest, AllNumbersTakenOrNowhereToWrite)
{
    for (int n = 1; n <= 99; n++)
        write_file(numbered_path(n, ".bmp"), {});
    FileBox box = screenshot_quick_save();
    EXPECT_EQ(box.show, 1);
    EXPECT_EQ(box.title, Msg::screenshot_error);
    EXPECT_EQ(box.text, Msg::screenshot_too_many);
    EXPECT_EQ(entries().size(), 99u);
    for (int n = 1; n <= 99; n++)
        EXPECT_TRUE(read_file(numbered_path(n, ".bmp")).empty());

    start_dir = dir + "/missing/";
    box = screenshot_quick_save();
    EXPECT_EQ(box.title, Msg::screenshot_error);
    EXPECT_EQ(box.text, Msg::file_write_error);
    EXPECT_EQ(box.detail, dir + "/missing/tarvik01.bmp");
}

} // namespace
