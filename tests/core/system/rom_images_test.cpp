// Loading and checking the ROM images: search order, names in any case, size and digest
// checks, the report, and copying a chosen file into the user's ROM folder.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/machine.h"
#include "media/user_folders.h"
#include "support/scratch_dir.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "system/rom_images.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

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
        text_language = 1;
    }
    void TearDown() override
    {
        start_dir = saved_start_dir_;
        rom_data_dirs.clear();
        text_language = 0;
        fs::remove_all(root_);
        ef9345_set_chargen(ef9345, ef9345_charsets, render_tracking, nullptr);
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
    const char* name;     // what the case shows
    size_t size;          // 0: a directory instead of a file
    const char* expected; // part of the message about that file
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

    const RomLoadReport r = rom_load_images(vg5000, (root_ / "extra").c_str());

    EXPECT_FALSE(r.usable[1]);
    EXPECT_FALSE(machine.rom_usable[1]);
    EXPECT_TRUE(contains(r.message, bad.string() + ": " + c.expected)) << r.message;
    EXPECT_TRUE(contains(r.message, "Basic 1.1 ROM image vg5k11.bin is not usable")) << r.message;
    EXPECT_TRUE(
        contains(r.message, "16384 bytes with MD5 digest 3ae782f831cd4501215c70c8aaa5fea2"));
    EXPECT_TRUE(contains(r.message, "Places searched, in order: " + (root_ / "extra").string() +
                                        ", " + user_roms() + ", "))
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

    const RomLoadReport r = rom_load_images(vg5000, (root_ / "extra").c_str());

    EXPECT_FALSE(r.usable[0]);
    EXPECT_TRUE(r.usable[1]);
    EXPECT_TRUE(machine.rom_usable[1]);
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
    EXPECT_TRUE(rom_load_images(vg5000, nullptr).usable[1]);

    // In French the report speaks French.
    text_language = 0;
    fs::remove(root_ / "home" / "tarvik" / "roms" / "vg5k11.bin");
    EXPECT_TRUE(contains(rom_load_images(vg5000, nullptr).message, "Emplacements examin\u00e9s"));
}

TEST_F(RomImages, EveryMissingFileIsNamed)
{
    const RomLoadReport r = rom_load_images(vg5000, nullptr);
    EXPECT_FALSE(r.usable[0]);
    EXPECT_FALSE(r.usable[1]);
    EXPECT_TRUE(contains(r.message, "vg5k10.bin is not usable")) << r.message;
    EXPECT_TRUE(contains(r.message, "vg5k11.bin is not usable")) << r.message;
    EXPECT_TRUE(contains(r.message, "cd7257a7a7076c78b91da416fe78122a")) << r.message;
    // No character ROM anywhere is no fault: the built-in font, and not a word about it.
    EXPECT_FALSE(r.charset_rom);
    EXPECT_FALSE(contains(r.message, "charset.rom")) << r.message;
    EXPECT_EQ(ef9345_chargen_source(ef9345_charsets), ChargenSource::built_in);
    EXPECT_EQ(std::memcmp(chargen, ef9345_builtin_chargen(), kChargenSize), 0);
    EXPECT_EQ(rom_charset_message(vg5000), Msg::charset_built_in);
}

TEST_F(RomImages, TheCharacterRomGivesEveryGlyphAndTheAccentedSets)
{
    const std::string file = shared_path("roms/charset.rom");
    TARVIK_REQUIRE_SHARED(file);
    const std::vector<uint8_t> rom = read_file(file);
    ASSERT_EQ(rom.size(), static_cast<size_t>(kChargenSize));
    fs::create_symlink(file, root_ / "extra" / "charset.rom");

    const RomLoadReport r = rom_load_images(vg5000, (root_ / "extra").c_str());

    EXPECT_TRUE(r.charset_rom);
    EXPECT_FALSE(contains(r.message, "charset.rom")) << r.message;
    EXPECT_EQ(ef9345_chargen_source(ef9345_charsets), ChargenSource::rom);
    EXPECT_EQ(rom_charset_message(vg5000), Msg::charset_rom);
    // Every glyph of blocks 0-3, all 16 lines, as the file holds it; sets 0-3 are the blocks.
    int wrong = 0;
    for (int block = 0; block < 4; ++block) {
        EXPECT_EQ(ef9345.sets[block], chargen + block * kGlyphSetSize);
        for (int code = 0; code < kGlyphCodes; ++code)
            for (int line = 0; line < 16; ++line) {
                const int at = block * kGlyphSetSize + glyph_offset(code, line);
                wrong += chargen[at] != rom[at];
            }
    }
    EXPECT_EQ(wrong, 0);
    // The accented sets come from the file's lower-case quarter (codes 0x60-0x7F of block 0):
    // the plain quarter of each set is that quarter, and every accented glyph holds its pixels.
    int plain_wrong = 0, accented_missing = 0;
    for (int quarter = 0; quarter < 16; ++quarter)
        for (int code = 0; code < 32; ++code)
            for (int line = 0; line < kGlyphLines; ++line) {
                const uint8_t base = rom[glyph_offset(0x60 + code, line)];
                const uint8_t got = accent_sets[(quarter / 4) * kGlyphSetSize +
                                                glyph_offset((quarter % 4) * 32 + code, line)];
                if (quarter % 4 == 0)
                    plain_wrong += got != base;
                else
                    accented_missing += (got & base) != base;
            }
    EXPECT_EQ(plain_wrong, 0);
    EXPECT_EQ(accented_missing, 0);

    // Back to the built-in font: the image and the accented sets as before.
    ef9345_set_chargen(ef9345, ef9345_charsets, render_tracking, nullptr);
    EXPECT_EQ(std::memcmp(chargen, ef9345_builtin_chargen(), kChargenSize), 0);
}

TEST_F(RomImages, ABadCharacterRomIsSaidOnceAndIgnored)
{
    struct Case {
        size_t size;
        uint8_t fill;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {100, 0x00, "100 bytes instead of 8192"},
        {8193, 0x00, "8193 bytes instead of 8192"},
        {8192, 0x00, "MD5 digest 0829f71740aab1ab98b33eae21dee122 instead of "
                     "83128248f5c21eabf98df99f04761206"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const fs::path bad = root_ / "extra" / "charset.rom";
        write_file(bad, c.size, c.fill);
        const RomLoadReport r = rom_load_images(vg5000, (root_ / "extra").c_str());
        EXPECT_FALSE(r.charset_rom);
        EXPECT_EQ(ef9345_chargen_source(ef9345_charsets), ChargenSource::built_in);
        EXPECT_EQ(std::memcmp(chargen, ef9345_builtin_chargen(), kChargenSize), 0);
        EXPECT_TRUE(contains(r.message, bad.string() + ": " + c.expected)) << r.message;
        const std::string said = "Character ROM image charset.rom ignored";
        const size_t first = r.message.find(said);
        EXPECT_NE(first, std::string::npos) << r.message;
        EXPECT_EQ(r.message.find(said, first + 1), std::string::npos) << r.message;
        EXPECT_TRUE(contains(r.message, "The built-in font is in use")) << r.message;
    }

    // A good copy further on in the search is taken, and the bad one still named.
    const std::string file = shared_path("roms/charset.rom");
    TARVIK_REQUIRE_SHARED(file);
    fs::create_symlink(file, root_ / "start" / "roms" / "charset.rom");
    const RomLoadReport r = rom_load_images(vg5000, (root_ / "extra").c_str());
    EXPECT_TRUE(r.charset_rom);
    EXPECT_EQ(ef9345_chargen_source(ef9345_charsets), ChargenSource::rom);
    EXPECT_TRUE(contains(r.message, (root_ / "extra" / "charset.rom").string())) << r.message;
    EXPECT_TRUE(contains(r.message, "A good copy found further on is in use")) << r.message;
}

} // namespace
