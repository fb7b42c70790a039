// Loading and checking the ROM images: search order, names in any case, size and digest
// checks, the report, and copying a chosen file into the user's ROM folder.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "system/rom_images.h"
#include "media/settings.h"
#include "system/user_folders.h"
#include "support/shared_data.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A scratch start-up directory and two data folders (so the standard places hold nothing
// unexpected), a directory for --rom-dir style searches, and the English texts.
class RomImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("tarvik_roms_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "start" / "roms");
        fs::create_directories(root_ / "extra");
        saved_start_dir_ = start_dir;
        start_dir = (root_ / "start").string() + "/";
        rom_data_dirs = {(root_ / "home").string(), (root_ / "system").string()};
        settings.language = 1;
    }
    void TearDown() override
    {
        start_dir = saved_start_dir_;
        rom_data_dirs.clear();
        settings.language = 0;
        fs::remove_all(root_);
    }
    std::string user_roms() const { return (root_ / "home" / "tarvik" / "roms").string(); }
    void write_file(const fs::path& path, size_t size, uint8_t fill)
    {
        std::ofstream out(path, std::ios::binary);
        const std::vector<char> bytes(size, static_cast<char>(fill));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path root_;
    std::string saved_start_dir_;
};

TEST_F(RomImages, SearchOrderIsExtraDataFoldersInstallPrefixStart)
{
    const std::string extra = (root_ / "extra").string();
    const std::vector<std::string> dirs = rom_search_dirs(extra.c_str());
    ASSERT_EQ(dirs.size(), 5u);
    EXPECT_EQ(dirs[0], extra);
    EXPECT_EQ(dirs[1], user_roms());
    EXPECT_EQ(dirs[2], (root_ / "system" / "tarvik" / "roms").string());
    // <prefix>/bin/program reads <prefix>/share/tarvik/roms, whatever the prefix.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(dirs[3], (exe.parent_path().parent_path() / "share" / "tarvik" / "roms").string());
    EXPECT_EQ(dirs[4], (root_ / "start" / "roms").string());
    EXPECT_EQ(rom_user_dir(), user_roms());

    // The same directory given twice is searched once.
    const std::string same = (root_ / "start" / "roms").string() + "/";
    EXPECT_EQ(rom_search_dirs(same.c_str()).size(), dirs.size() - 1);
}

struct BadFileCase {
    const char* name;       // what the case shows
    size_t size;            // 0: a directory instead of a file
    const char* expected;   // part of the message about that file
};

class RomImagesBadFile : public RomImages, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(RomImagesBadFile, IsRefusedWithWhatWasExpectedAndWhereItWasSearched)
{
    const BadFileCase c = GetParam();
    const fs::path bad = root_ / "extra" / "vg5k11.bin";
    if (c.size == 0)
        fs::create_directories(bad);
    else
        write_file(bad, c.size, 0x00);
    std::memset(machine.rom_images[1], 0x77, kRomSize);

    const RomLoadReport r = rom_load_images((root_ / "extra").c_str());

    EXPECT_FALSE(r.usable[1]);
    EXPECT_EQ(machine.rom_usable[1], 0);
    EXPECT_TRUE(contains(r.message, bad.string() + ": " + c.expected)) << r.message;
    EXPECT_TRUE(contains(r.message, "Basic 1.1 ROM image vg5k11.bin is not usable")) << r.message;
    EXPECT_TRUE(contains(r.message, "16384 bytes with MD5 digest 3ae782f831cd4501215c70c8aaa5fea2"));
    EXPECT_TRUE(contains(r.message, "Places searched, in order: " + (root_ / "extra").string() + ", " +
                                        user_roms() + ", "))
        << r.message;
    EXPECT_TRUE(contains(r.message, "Neither BASIC ROM image is usable")) << r.message;
    // The slot of an unusable image holds no leftover bytes.
    int nonzero = 0;
    for (int i = 0; i < kRomSize; ++i)
        nonzero += machine.rom_images[1][i] != 0;
    EXPECT_EQ(nonzero, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RomImagesBadFile,
    ::testing::Values(BadFileCase{"short", 100, "100 bytes instead of 16384"},
                      BadFileCase{"long", 16385, "16385 bytes instead of 16384"},
                      BadFileCase{"empty", 1, "1 bytes instead of 16384"},
                      BadFileCase{"wrong_digest", 16384,
                                  "MD5 digest ce338fe6899778aacfc28414f2d9498b instead of "
                                  "3ae782f831cd4501215c70c8aaa5fea2"},
                      BadFileCase{"directory", 0, "not a regular file"}),
    [](const ::testing::TestParamInfo<BadFileCase>& p) { return std::string(p.param.name); });

TEST_F(RomImages, OneGoodImageRunsAloneAndSaysSo)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    // A bad copy first in the search order does not hide the good one after it, whose name
    // is in other letters' case.
    write_file(root_ / "extra" / "vg5k11.bin", 16384, 0xFF);
    fs::create_symlink(rom, root_ / "start" / "roms" / "VG5K11.Bin");

    const RomLoadReport r = rom_load_images((root_ / "extra").c_str());

    EXPECT_FALSE(r.usable[0]);
    EXPECT_TRUE(r.usable[1]);
    EXPECT_EQ(machine.rom_usable[1], 1);
    EXPECT_EQ(std::memcmp(machine.rom_images[1] + 4, "1.1", 3), 0);
    EXPECT_TRUE(contains(r.message, "Basic 1.0 ROM image vg5k10.bin is not usable")) << r.message;
    // Each place is named once, in the one list of places.
    const std::string start_roms = (root_ / "start" / "roms").string();
    EXPECT_EQ(r.message.find(start_roms), r.message.rfind(start_roms)) << r.message;
    EXPECT_TRUE(contains(r.message, "The machine runs on Basic 1.1 only.")) << r.message;
    EXPECT_FALSE(contains(r.message, "vg5k11.bin is not usable")) << r.message;
}

TEST_F(RomImages, AChosenFileIsCheckedThenCopiedIntoTheUsersFolder)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    std::string said;
    write_file(root_ / "extra" / "other.bin", 16384, 0x12);
    EXPECT_EQ(rom_install((root_ / "extra" / "other.bin").c_str(), said), -1);
    EXPECT_TRUE(contains(said, "is not a VG5000 BASIC ROM image")) << said;
    EXPECT_FALSE(fs::exists(user_roms()));

    fs::copy_file(rom, root_ / "extra" / "My Basic.ROM");
    EXPECT_EQ(rom_install((root_ / "extra" / "My Basic.ROM").c_str(), said), 1);
    EXPECT_TRUE(contains(said, user_roms() + "/vg5k11.bin")) << said;
    EXPECT_TRUE(rom_load_images(nullptr).usable[1]);

    // In French the report speaks French.
    settings.language = 0;
    fs::remove(root_ / "home" / "tarvik" / "roms" / "vg5k11.bin");
    EXPECT_TRUE(contains(rom_load_images(nullptr).message, "Emplacements examin\u00e9s"));
}

TEST_F(RomImages, EveryMissingFileIsNamed)
{
    const RomLoadReport r = rom_load_images(nullptr);
    EXPECT_FALSE(r.usable[0]);
    EXPECT_FALSE(r.usable[1]);
    EXPECT_TRUE(contains(r.message, "vg5k10.bin is not usable")) << r.message;
    EXPECT_TRUE(contains(r.message, "vg5k11.bin is not usable")) << r.message;
    EXPECT_TRUE(contains(r.message, "cd7257a7a7076c78b91da416fe78122a")) << r.message;
}

} // namespace
