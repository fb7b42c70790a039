// The program's folders: each kind of file in its folder, the XDG places, and the one-time
// migration of an older version's settings from the start-up folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "media/numbered_name.h"
#include "media/start_dir.h"
#include "media/user_folders.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Points the global start_dir and user_folders at a scratch tree for each test and puts them back
// afterwards, so the tests do not touch the user's real folders.
class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running at the same time apart.
        root_ = fs::temp_directory_path() / ("tarvik_folders_" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process number may have left.
        fs::remove_all(root_);
        // The start folder is the only one created; the other three are just names until
        // user_folders_create makes them.
        fs::create_directories(root_ / "start");
        saved_start_ = start_dir;
        saved_folders_ = user_folders;
        // Folder strings end in a slash because file names are appended to them directly.
        start_dir = (root_ / "start").string() + "/";
        user_folders = {(root_ / "config").string() + "/", (root_ / "data").string() + "/",
                        (root_ / "pictures").string() + "/"};
    }
    void TearDown() override
    {
        start_dir = saved_start_;
        user_folders = saved_folders_;
        fs::remove_all(root_);
    }
    void write(const fs::path& path, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // at once. It does not create missing folders.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    fs::path root_;
    std::string saved_start_;
    UserFolders saved_folders_;
};

TEST_F(UserFoldersTest, EachKindOfFileGoesToItsFolderAndEmptyMeansTheStartFolder)
{
    EXPECT_EQ(config_file("tarvik.ini"), (root_ / "config" / "tarvik.ini").string());
    EXPECT_EQ(data_file("tarvik-printer.txt"), (root_ / "data" / "tarvik-printer.txt").string());
    // The extension chooses the folder: .bmp and .png go to the pictures, .mrx to the data. The
    // number is padded to two digits, so 3 gives 03.
    EXPECT_EQ(numbered_path(3, ".bmp"), (root_ / "pictures" / "tarvik03.bmp").string());
    EXPECT_EQ(numbered_path(3, ".png"), (root_ / "pictures" / "tarvik03.png").string());
    EXPECT_EQ(numbered_path(3, ".mrx"), (root_ / "data" / "tarvik03.mrx").string());
    // A default-constructed value has empty folder strings, which makes each lookup fall back to
    // start_dir.
    user_folders = UserFolders{};
    EXPECT_EQ(config_file("tarvik.key"), start_dir + "tarvik.key");
    EXPECT_EQ(pictures_file("x.png"), start_dir + "x.png");
}

TEST_F(UserFoldersTest, TheSettingsOfTheStartFolderAreTakenOverOnceAndLeftInPlace)
{
    // The length of 13 is one control byte plus the 12 characters of the text.
    write(root_ / "start" / "tarvik.ini", std::string("\x04old settings", 13));
    write(root_ / "start" / "tarvik.key", std::string(300, '\x01'));
    // The config folder has to exist before the migration and before the test writes into it
    // below.
    ASSERT_TRUE(user_folders_create());

    // The result counts the files taken over, here the settings and the key.
    EXPECT_EQ(user_folders_migrate(start_dir), 2);
    EXPECT_EQ(read_text(root_ / "config" / "tarvik.ini"), std::string("\x04old settings", 13));
    EXPECT_EQ(read_text(root_ / "config" / "tarvik.key"), std::string(300, '\x01'));
    EXPECT_TRUE(fs::exists(root_ / "start" / "tarvik.ini")); // the user's file stays

    // Once the new folder has its own files, later starts take nothing over.
    write(root_ / "config" / "tarvik.ini", "new");
    // The old file changes too, so a second copy would show up as this text in the config folder.
    write(root_ / "start" / "tarvik.ini", "older still");
    EXPECT_EQ(user_folders_migrate(start_dir), 0);
    EXPECT_EQ(read_text(root_ / "config" / "tarvik.ini"), "new");

    // Nothing to take over, or the same folder: nothing happens.
    EXPECT_EQ(user_folders_migrate((root_ / "nowhere").string()), 0);
    // Source and destination are the same folder here, so its files must be neither counted nor
    // altered.
    EXPECT_EQ(user_folders_migrate(user_folders.config), 0);
}

TEST_F(UserFoldersTest, XdgPlacesFollowTheEnvironment)
{
    const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    std::string saved[4];
    // Remembers whether each variable was set at all, because an unset variable and an empty one
    // have to be restored differently.
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    setenv("HOME", "/home/someone", 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    UserFolders f = user_folders_from_environment();
    EXPECT_EQ(f.config, "/home/someone/.config/tarvik/");
    EXPECT_EQ(f.data, "/home/someone/.local/share/tarvik/");
    EXPECT_EQ(f.pictures, "/home/someone/Pictures/");
    // The user's own data folder comes first, followed by the two standard system folders that
    // stand in for the unset list.
    EXPECT_EQ(xdg_data_dirs(), (std::vector<std::string>{"/home/someone/.local/share",
                                                         "/usr/local/share", "/usr/share"}));

    // Set variables win; a relative one is ignored.
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    setenv("XDG_DATA_HOME", "relative/data", 1);
    // The list holds an empty entry and a relative one; both are dropped, leaving /opt/share and
    // /srv/share in their order behind the user's folder.
    setenv("XDG_DATA_DIRS", "/opt/share::relative:/srv/share", 1);
    f = user_folders_from_environment();
    EXPECT_EQ(f.config, "/cfg/tarvik/");
    EXPECT_EQ(f.data, "/home/someone/.local/share/tarvik/");
    EXPECT_EQ(xdg_data_dirs(),
              (std::vector<std::string>{"/home/someone/.local/share", "/opt/share", "/srv/share"}));

    // The environment belongs to the whole process, so it is restored for the tests that follow.
    // The checks above are all EXPECT, so a failed one does not skip this loop.
    for (int i = 0; i < 4; ++i)
        had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

} // namespace
