// tarvik-cli as a program: argument errors, an unusable ROM, and runs on BASIC 1.1 that print
// the screen, write a screenshot, type a file, use a tape, the printer and snapshots. Each run
// has its own data folders (XDG_DATA_HOME, XDG_DATA_DIRS) inside the test's directory and the
// English locale unless a test asks for another.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/shared_data.h"

namespace fs = std::filesystem;

namespace {

struct CliResult {
    int status;            // exit status, -1 when it did not exit normally
    std::string out;       // standard output
    std::string err;       // standard error
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A scratch working directory per test; tarvik-cli runs inside it.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("tarvik_cli_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    CliResult run(const std::string& args, const std::string& lang = "en_US.UTF-8")
    {
        const std::string command = "cd '" + dir_.string() +
                                    "' && env -u LC_ALL -u LC_MESSAGES LANG=" + lang +
                                    " XDG_DATA_HOME='" + (dir_ / "data").string() +
                                    "' XDG_DATA_DIRS='" + (dir_ / "system").string() + "' '" +
                                    TARVIK_CLI "' " + args + " >cli.out 2>cli.err";
        const int raw = std::system(command.c_str());
        CliResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_file(dir_ / "cli.out");
        r.err = read_file(dir_ / "cli.err");
        return r;
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string roms() const { return "--rom-dir '" + shared_path("roms") + "' "; }

    fs::path dir_;
};

struct BadArgs {
    const char* args;
    const char* problem;   // part of the message before the usage text
};

class CliBadArgs : public Cli, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(CliBadArgs, ExitWithTheProblemAndTheUsage)
{
    const CliResult r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, GetParam().problem)) << r.err;
    EXPECT_TRUE(contains(r.err, "usage: tarvik-cli")) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadArgs,
    ::testing::Values(BadArgs{"--frobnicate", "unknown argument \"--frobnicate\""},
                      BadArgs{"extra", "unknown argument \"extra\""},
                      BadArgs{"--basic 2.0", "--basic: \"2.0\" is neither 1.0 nor 1.1"},
                      BadArgs{"--ram 24", "--ram: \"24\" is not 16, 32 or 48"},
                      BadArgs{"--khz 399", "--khz: \"399\" is not a whole number from 400 to 40000"},
                      BadArgs{"--khz 4000x", "--khz: \"4000x\""},
                      BadArgs{"--khz 99999999999999999999", "--khz: \"99999999999999999999\""},
                      BadArgs{"--seconds -1", "--seconds: \"-1\" is not a number from 0 to 86400"},
                      BadArgs{"--seconds nan", "--seconds: \"nan\""},
                      BadArgs{"--seconds", "option --seconds needs a value"},
                      BadArgs{"--bench=1", "option --bench takes no value"},
                      BadArgs{"--rom-dir missing", "--rom-dir: missing is not a directory"},
                      BadArgs{"--printer missing", "--printer: missing is not a directory"},
                      BadArgs{"--quiet=1", "option --quiet takes no value"},
                      BadArgs{"--tape-write", "--tape-write needs --tape"}));

// A file that is not there is no misuse of the options: one line and status 1, in the
// locale's language.
TEST_F(Cli, MissingFilesEndWithOneLine)
{
    const struct {
        const char* args;
        const char* lang;
        const char* line;
    } cases[] = {
        {"--type missing.txt", "en_US.UTF-8", "tarvik-cli: --type: cannot read the file missing.txt\n"},
        {"--load-snapshot missing.mrx", "C", "tarvik-cli: --load-snapshot: cannot read the file missing.mrx\n"},
        {"--type missing.txt", "fr_FR.UTF-8", "tarvik-cli: --type : lecture impossible du fichier missing.txt\n"},
        {"--tape missing.k7", "en_GB.UTF-8",
         "tarvik-cli: --tape: the tape missing.k7 does not exist (--tape-write creates it)\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args, c.lang);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.line) << c.args;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing.k7"));
}

TEST_F(Cli, VersionIsTheProgramsVersion)
{
    const CliResult r = run("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("tarvik-cli " TARVIK_PROJECT_VERSION, 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, WithoutAnyRomImageItSaysWhereItLooked)
{
    fs::create_directories(dir_ / "empty");
    const CliResult r = run("--rom-dir empty --screen-text");
    if (r.status == 0)
        GTEST_SKIP() << "ROM images are installed where the runner finds them";
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "vg5k10.bin is not usable")) << r.err;
    EXPECT_TRUE(contains(r.err, "vg5k11.bin is not usable")) << r.err;
    // Each place once, in order: --rom-dir, the data folders, the install prefix, ./roms.
    const std::string places = "Places searched, in order: empty, " + dir_.string() +
                               "/data/tarvik/roms, " + dir_.string() + "/system/tarvik/roms, ";
    EXPECT_TRUE(contains(r.err, places)) << r.err;
    EXPECT_TRUE(contains(r.err, "/share/tarvik/roms, " + dir_.string() + "/roms\n")) << r.err;
    EXPECT_EQ(r.err.find("not found in"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    // The same in French.
    const CliResult fr = run("--rom-dir empty", "fr_FR.UTF-8");
    EXPECT_TRUE(contains(fr.err, "Emplacements examin\u00e9s, dans l'ordre : empty, ")) << fr.err;
}

// The user's data folder is searched, and a file name in capitals is found.
TEST_F(Cli, FindsTheRomInTheUsersDataFolderInAnyCase)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    fs::create_directories(dir_ / "data" / "tarvik" / "roms");
    fs::copy_file(rom, dir_ / "data" / "tarvik" / "roms" / "VG5K11.BIN");
    const CliResult r = run("--screen-text --seconds 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, " Ok!")) << r.out;
}

TEST_F(Cli, PrintsThePromptAndWritesTheScreenshot)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult r = run(roms() + "--screen-text --screenshot shot.bmp --bench --seconds 2.5");
    ASSERT_EQ(r.status, 0) << r.err;
    // Cells without a character are spaces.
    EXPECT_TRUE(contains(r.out, "\n 13758 octets disponibles")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n Ok!  ")) << r.out;
    EXPECT_NE(r.out.front(), '.') << r.out;
    EXPECT_EQ(r.out.find("\n."), std::string::npos) << "a row begins with a dot: " << r.out;
    EXPECT_TRUE(contains(r.out, "x real time\n")) << r.out;
    // Basic 1.1 is usable: the missing 1.0 is not worth a word.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fs::file_size(dir_ / "shot.bmp"), 362934u);

    // Any other name is a PNG; --quiet says nothing even when falling back on another image.
    const CliResult png = run(roms() + "--screenshot shot.png --seconds 0 --quiet");
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(read_file(dir_ / "shot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");

    // Asking for the missing image is an error, not a fallback.
    const CliResult r10 = run(roms() + "--basic 1.0");
    EXPECT_EQ(r10.status, 1);
    EXPECT_TRUE(contains(r10.err, "Basic 1.0 was asked for.")) << r10.err;

    // A screenshot that cannot be written.
    fs::create_directories(dir_ / "shot_dir.bmp");
    EXPECT_EQ(run(roms() + "--screenshot shot_dir.bmp --seconds 0").status, 1);
}

TEST_F(Cli, TypesSavesToTapeAndPrints)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("prog.txt", "10 PRINT \"HELLO\"\r20 LPRINT 6*7\rCSAVE\"PROG\"\r");
    const CliResult save =
        run(roms() + "--type prog.txt --tape new.k7 --tape-write --seconds 1 --screen-text");
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_TRUE(contains(save.out, "\n CSAVE\"PROG\"")) << save.out;
    EXPECT_GT(fs::file_size(dir_ / "new.k7"), 20u);

    // A second run loads it back into a fresh machine, keeps it in a snapshot; a third
    // restores the snapshot and runs the program, printing into another directory.
    write("load.txt", "CLOAD\"PROG\"\r");
    const CliResult load = run(roms() + "--type load.txt --tape new.k7 --seconds 1 --save-snapshot s.mrx");
    ASSERT_EQ(load.status, 0) << load.err;
    fs::create_directories(dir_ / "printer");
    write("run.txt", "RUN\r");
    const CliResult go = run(roms() + "--load-snapshot s.mrx --type run.txt --printer printer "
                                      "--seconds 1 --screen-text");
    ASSERT_EQ(go.status, 0) << go.err;
    EXPECT_TRUE(contains(go.out, "\n HELLO ")) << go.out;
    EXPECT_EQ(read_file(dir_ / "printer" / "tarvik-printer.txt"), " 42\r\n");
}

TEST_F(Cli, RefusesADamagedSnapshot)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("short.mrx", std::string(100, '\0'));
    const CliResult r = run(roms() + "--load-snapshot short.mrx");
    EXPECT_EQ(r.status, 1);
    // The refusal with the file's name in place of its field, on one line.
    EXPECT_EQ(r.err, "tarvik-cli: --load-snapshot: Snapshot refused: the file is too short. short.mrx\n");
}

// Accented letters typed come back as UTF-8.
TEST_F(Cli, ScreenTextShowsAccentedLettersAsUtf8)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("accents.txt", "PRINT \"\xE9\xE8\xE0\xE7\"\r");   // Windows-1252 é è à ç
    const CliResult r = run(roms() + "--type accents.txt --seconds 1 --screen-text");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\n \u00e9\u00e8\u00e0\u00e7 ")) << r.out;
}

} // namespace
