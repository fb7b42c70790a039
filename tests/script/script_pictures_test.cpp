// Pictures the machine draws, each compared with a known one: BASIC's prompt with the video
// chip's built-in character set and with its character ROM image, a BASIC listing of mosaics in
// colour, MABOOL's title and its first stage. The known pictures are drawn from the shared ROMs
// and the game, so the test keeps only their digests (vg.digest); a picture that differs is
// written as PNG into a folder kept when TARVIK_KEEP_TEST_DIRS is set.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/shared_data.h"

namespace {

struct PictureCase {
    const char* name;   // also the kept picture's name
    const char* script; // in tests/script/pictures
    bool charset_rom;   // the ROM folder holds charset.rom beside the BASIC ROM
    const char* stop;   // the script's second argument (after MABOOL's tape)
    const char* digest; // vg.digest() of the picture as it was looked at
};

// clang-format off
const PictureCase kPictures[] = {
    {"prompt-built-in", "prompt.lua", false, "",
     "c3ad99b23ad53da6502291721fbed94610a8c488bf5bb87c4c3bfebc1633c484"},
    {"prompt-charset-rom", "prompt.lua", true, "",
     "bd798f4c79ad7f2c19c0201ad96a6e6e0b359e3f043c147d4fb566e2eaba3100"},
    {"graphics", "graphics.lua", true, "",
     "10759a6ea7cca75cb7727578bb490b7fd80686007e0a806bb85dbcf6036bdb1f"},
    {"mabool-title", "mabool.lua", true, "title",
     "ff4c3470f1c7e7cab4bdf12b63ca2b810f40de9704143707325b73dd3bb5a525"},
    {"mabool-stage1", "mabool.lua", true, "stage",
     "9e84d9b9d6e83ca4e35a91849603d7789764340ae416421bd40cda395273946a"},
};
// clang-format on

// Runs the case's script in `dir` through a driver that writes the picture where the script
// ended (picture.png) and prints its digest; returns the standard output, or the error output
// after "status N: " when the run failed.
std::string draw(const ScratchDir& dir, const PictureCase& c)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir.path + "/roms");
    fs::create_symlink(shared_path("roms/vg5k11.bin"), dir.path + "/roms/vg5k11.bin");
    if (c.charset_rom)
        fs::create_symlink(shared_path("roms/charset.rom"), dir.path + "/roms/charset.rom");
    const std::string driver = std::string("dofile('" TARVIK_SOURCE_DIR "/tests/script/pictures/") +
                               c.script + "')\nvg.picture('picture.png')\nprint(vg.digest())\n";
    write_file(dir.path + "/driver.lua", std::vector<uint8_t>(driver.begin(), driver.end()));
    // Only the folder given is searched for ROMs: the data folders are the scratch folder's own.
    const std::string command = "cd '" + dir.path + "' && env LANG=C XDG_DATA_HOME='" + dir.path +
                                "/data' XDG_DATA_DIRS='" + dir.path +
                                "/data' '" TARVIK_CLI "' --rom-dir roms --script driver.lua '" +
                                shared_path("tapes/mabool.k7") + "' '" + c.stop +
                                "' >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::string out = read_text(dir.path + "/out.txt");
    if (status != 0)
        return "status " + std::to_string(status) + ": " + read_text(dir.path + "/err.txt");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(ScriptPictures, EachIsTheKnownPicture)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_SHARED(shared_path("roms/charset.rom"));
    TARVIK_REQUIRE_SHARED(shared_path("tapes/mabool.k7"));
    std::string kept; // the folder of the pictures that differed, made at the first
    for (const PictureCase& c : kPictures) {
        ScratchDir dir;
        const std::string digest = draw(dir, c);
        EXPECT_EQ(digest, c.digest) << c.name;
        if (digest == c.digest || !shared_file_exists(dir.path + "/picture.png"))
            continue;
        if (!keep_failed_test_dirs()) {
            ADD_FAILURE() << c.name << ": set TARVIK_KEEP_TEST_DIRS=1 to keep the picture drawn";
            continue;
        }
        if (kept.empty()) {
            kept = (std::filesystem::temp_directory_path() / "tarvik-pictures-XXXXXX").string();
            if (mkdtemp(kept.data()) == nullptr)
                FAIL() << "no folder for the pictures drawn";
        }
        std::filesystem::copy_file(dir.path + "/picture.png", kept + "/" + c.name + ".png");
        ADD_FAILURE() << c.name << ": the picture drawn is kept in " << kept << "/" << c.name
                      << ".png";
    }
}

} // namespace
