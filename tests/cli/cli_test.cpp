// tarvik-cli as a program: argument errors, an unusable ROM, and runs on BASIC 1.1 that print
// the screen, write a screenshot, type a file, use a tape, the printer and snapshots; a
// recording still in progress at the end, tapes that cannot be mounted or written, recordings
// that cannot be kept. Every test removes the folder it made. Each run has its own data
// folders (XDG_DATA_HOME, XDG_DATA_DIRS) inside the test's folder and the English locale unless
// a test asks for another.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/shared_data.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

struct CliResult {
    int status;      // exit status, -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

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
        // A parameterised test's name holds a '/', which would make a folder in a folder.
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / (folder_prefix() + name);
        // What is checked at the end is the folder made in the temporary folder itself.
        made().push_back(fs::temp_directory_path() /
                         *dir_.lexically_relative(fs::temp_directory_path()).begin());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

public:
    static std::string folder_prefix() { return "tarvik_cli_" + std::to_string(::getpid()) + "_"; }
    // The folders this process has made, one per test.
    static std::vector<fs::path>& made()
    {
        static std::vector<fs::path> folders;
        return folders;
    }

protected:
    // `out`: where the standard output goes (read back as CliResult.out when it is cli.out).
    CliResult run(const std::string& args, const std::string& lang = "en_US.UTF-8",
                  const std::string& out = "cli.out")
    {
        const std::string command =
            "cd '" + dir_.string() + "' && env -u LC_ALL -u LC_MESSAGES LANG=" + lang +
            " XDG_DATA_HOME='" + (dir_ / "data").string() + "' XDG_DATA_DIRS='" +
            (dir_ / "system").string() + "' '" + TARVIK_CLI "' " + args + " >" + out + " 2>cli.err";
        const int raw = std::system(command.c_str());
        CliResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_text(dir_ / "cli.out");
        r.err = read_text(dir_ / "cli.err");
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
    const char* problem; // part of the message before the usage text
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
    ::testing::Values(
        BadArgs{"--frobnicate", "unknown argument \"--frobnicate\""},
        BadArgs{"extra", "unknown argument \"extra\""},
        BadArgs{"--basic 2.0", "--basic: \"2.0\" is neither 1.0 nor 1.1"},
        BadArgs{"--ram 24", "--ram: \"24\" is not 16, 32 or 48"},
        BadArgs{"--khz 399", "--khz: \"399\" is not a whole number from 400 to 40000"},
        BadArgs{"--khz 4000x", "--khz: \"4000x\""},
        BadArgs{"--khz 99999999999999999999", "--khz: \"99999999999999999999\""},
        BadArgs{"--seconds -1", "--seconds: \"-1\" is not a number from 0 to 86400"},
        BadArgs{"--seconds nan", "--seconds: \"nan\""},
        BadArgs{"--seconds", "option --seconds needs a value"},
        BadArgs{"--tape-wait 1e9", "--tape-wait: \"1e9\" is not a number from 0 to 86400"},
        BadArgs{"--bench=1", "option --bench takes no value"},
        BadArgs{"--quiet=1", "option --quiet takes no value"},
        BadArgs{"--rom-dir missing", "--rom-dir: missing is not a directory"},
        BadArgs{"--printer missing", "--printer: missing is not a directory"},
        BadArgs{"--tape-write", "--tape-write needs --tape"},
        BadArgs{"--baud 300", "--baud: \"300\" is neither 1200 nor 2400"},
        BadArgs{"--k7-to-wav missing.k7 out.wav", "--k7-to-wav: cannot read the file missing.k7"},
        BadArgs{"--wav-to-k7 missing.wav", "option --wav-to-k7 needs two files"},
        BadArgs{"--trace t --trace-count 0",
                "--trace-count: \"0\" is not a number of instructions"},
        BadArgs{"--trace-count 5", "--trace-count goes only with --trace"},
        BadArgs{"--trace t --script s.lua", "--trace does not go with --script"}));

// In a French locale the problem and the usage are French.
TEST_F(Cli, MisuseIsSaidInTheLocalesLanguage)
{
    const struct {
        const char* args;
        const char* problem;
    } cases[] = {
        {"--ram 24", "tarvik-cli: --ram : \"24\" n'est pas 16, 32 ou 48\n"},
        {"--bench=1", "tarvik-cli: l'option --bench ne prend pas de valeur\n"},
        {"--frobnicate", "tarvik-cli: argument inconnu \"--frobnicate\"\n"},
        {"--k7-to-wav a.k7 b.wav --wav-to-k7 c.wav d.k7",
         "tarvik-cli: --k7-to-wav : lecture impossible du fichier a.k7\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args, "fr_FR.UTF-8");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.substr(0, std::strlen(c.problem)), c.problem);
        EXPECT_TRUE(contains(r.err, "usage : tarvik-cli [options]\n  --rom-dir DOSSIER")) << r.err;
    }
    const CliResult help = run("--help", "fr_FR.UTF-8");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "  --help                 ce texte\n")) << help.out;
}

// So are its reports: the speed, a tape it cannot mount, a conversion.
TEST_F(Cli, ReportsAreInTheLocalesLanguage)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult bench = run(roms() + "--seconds 1 --bench", "fr_FR.UTF-8");
    EXPECT_EQ(bench.status, 0);
    EXPECT_TRUE(contains(bench.out, "émulé 1.00 s (4000000 cycles à 4000 kHz) en ")) << bench.out;
    EXPECT_TRUE(contains(bench.out, " x le temps réel\n")) << bench.out;

    fs::create_directories(dir_ / "folder.k7");
    const CliResult folder = run(roms() + "--tape folder.k7 --seconds 0", "fr_FR.UTF-8");
    EXPECT_EQ(folder.status, 1);
    EXPECT_TRUE(contains(
        folder.err, "--tape : impossible de monter folder.k7 : ce n'est pas un fichier ordinaire"))
        << folder.err;

    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    const CliResult made = run(roms() + "--k7-to-wav " + k7 + " game.wav", "fr_FR.UTF-8");
    EXPECT_EQ(made.status, 0);
    EXPECT_TRUE(
        contains(made.err, "tarvik-cli: 18512 octets écrits en 165.3 s de son à 1200 bauds"))
        << made.err;
}

// A file that is not there is no misuse of the options: one line and status 1, in the
// locale's language.
TEST_F(Cli, MissingFilesEndWithOneLine)
{
    const struct {
        const char* args;
        const char* lang;
        const char* line;
    } cases[] = {
        {"--type missing.txt", "en_US.UTF-8",
         "tarvik-cli: --type: cannot read the file missing.txt\n"},
        {"--load-snapshot missing.mrx", "C",
         "tarvik-cli: --load-snapshot: cannot read the file missing.mrx\n"},
        {"--type missing.txt", "fr_FR.UTF-8",
         "tarvik-cli: --type : lecture impossible du fichier missing.txt\n"},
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

    // With --tape-write a new tape is made, where a folder allows it.
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult nowhere = run(roms() + "--tape no/such/dir.k7 --tape-write --seconds 0");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_TRUE(
        contains(nowhere.err, "--tape: cannot mount no/such/dir.k7: No such file or directory"))
        << nowhere.err;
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
    // The line that says what was expected ends with what was found instead: nothing.
    EXPECT_TRUE(contains(r.err, "):\n  vg5k10.bin: no file of this name in any of the places "
                                "searched\n"))
        << r.err;
    EXPECT_FALSE(contains(r.err, "):\nPlaces")) << r.err;

    // The same when the BASIC asked for is the one missing.
    const std::string rom = shared_path("roms/vg5k11.bin");
    if (shared_file_exists(rom)) {
        fs::create_directories(dir_ / "only11");
        fs::copy_file(rom, dir_ / "only11" / "vg5k11.bin");
        const CliResult basic = run("--rom-dir only11 --basic 1.0 --seconds 0");
        EXPECT_EQ(basic.status, 1);
        EXPECT_TRUE(contains(basic.err, "):\n  vg5k10.bin: no file of this name")) << basic.err;
    }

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

// The trace names the instructions run, with the labels of a symbol file, and leaves the run's
// course alone: the snapshot after it is the one a run without it saves.
TEST_F(Cli, TracesTheInstructionsRunWithoutChangingTheRun)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("rom.lbl", "cold:\tequ $1122\n");
    ASSERT_EQ(run(roms() + "--seconds 1.2 --save-snapshot free.mrx").status, 0);
    const CliResult traced = run(
        roms() + "--seconds 1.2 --save-snapshot traced.mrx --trace run.trace --symbols rom.lbl");
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(read_file(dir_ / "traced.mrx"), read_file(dir_ / "free.mrx"));
    const std::string trace = read_text(dir_ / "run.trace");
    EXPECT_EQ(trace.substr(0, trace.find('\n')),
              "0033  C3 22 11     JP cold                AF=0000 BC=0000 DE=0000 HL=0000 IX=0000 "
              "IY=0000 SP=F000  10");
    // The 50 Hz interrupt shows where the processor took it, and its routine's first line.
    const size_t interrupt = trace.find("\nINT -> 0038\n0038  ");
    EXPECT_NE(interrupt, std::string::npos);

    ASSERT_EQ(
        run(roms() + "--seconds 1 --trace short.trace --trace-count 5 --symbols rom.lbl").status,
        0);
    const std::string short_trace = read_text(dir_ / "short.trace");
    EXPECT_EQ(std::count(short_trace.begin(), short_trace.end(), '\n'), 5);
    EXPECT_EQ(short_trace, trace.substr(0, short_trace.size()));

    // A trace that cannot be written, a symbol file of no known kind: said, status 1.
    const CliResult nowhere = run(roms() + "--seconds 0 --trace no/such/dir.trace");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_TRUE(contains(nowhere.err, "The trace file cannot be written:")) << nowhere.err;
    write("notes.txt", "10 PRINT\n");
    const CliResult unknown = run(roms() + "--seconds 0 --trace t --symbols notes.txt");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(contains(unknown.err, "--symbols: cannot read the file notes.txt: This file is "
                                      "not a symbol file of a known kind"))
        << unknown.err;
    EXPECT_FALSE(fs::exists(dir_ / "t"));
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
    EXPECT_EQ(read_text(dir_ / "shot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");

    // Asking for the missing image is an error, not a fallback, and says what is missing.
    const CliResult r10 = run(roms() + "--basic 1.0");
    EXPECT_EQ(r10.status, 1);
    EXPECT_TRUE(
        contains(r10.err, "--basic: Basic 1.0 was asked for, and its image vg5k10.bin is missing"))
        << r10.err;
    EXPECT_FALSE(contains(r10.err, "runs on Basic 1.1 only")) << r10.err;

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
    const CliResult load =
        run(roms() + "--type load.txt --tape new.k7 --seconds 1 --save-snapshot s.mrx");
    ASSERT_EQ(load.status, 0) << load.err;
    fs::create_directories(dir_ / "printer");
    write("run.txt", "RUN\r");
    const CliResult go = run(roms() + "--load-snapshot s.mrx --type run.txt --printer printer "
                                      "--seconds 1 --screen-text");
    ASSERT_EQ(go.status, 0) << go.err;
    EXPECT_TRUE(contains(go.out, "\n HELLO ")) << go.out;
    EXPECT_EQ(read_text(dir_ / "printer" / "tarvik-printer.txt"), " 42\r\n");
}

// A program saved by CSAVE on a new sound tape, read back into a K7 through the ROM's
// routines, made into sound again at 2,400 baud and loaded from it with CLOAD.
TEST_F(Cli, SoundTapesInAndOut)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("prog.txt", "10 PRINT \"SOUND\";6*7\rCSAVE\"PROG\"\r");
    const CliResult save = run(roms() + "--type prog.txt --tape rec.wav --tape-write --seconds 10");
    ASSERT_EQ(save.status, 0) << save.err;
    const CliResult to_k7 = run(roms() + "--wav-to-k7 rec.wav rec.k7");
    ASSERT_EQ(to_k7.status, 0) << to_k7.err;
    EXPECT_TRUE(contains(to_k7.err, "bytes read through the ROM's tape routines to rec.k7"))
        << to_k7.err;
    const std::string k7 = read_text(dir_ / "rec.k7");
    ASSERT_GT(k7.size(), 42u);
    EXPECT_EQ(k7.compare(0, 10, std::string(10, '\xD3')), 0);
    EXPECT_EQ(k7.compare(11, 4, "PROG"), 0);

    const CliResult to_wav = run(roms() + "--k7-to-wav rec.k7 fast.wav --baud 2400");
    ASSERT_EQ(to_wav.status, 0) << to_wav.err;
    EXPECT_TRUE(contains(to_wav.err, "at 2400 baud to fast.wav")) << to_wav.err;
    ASSERT_EQ(run(roms() + "--wav-to-k7 fast.wav again.k7").status, 0);
    EXPECT_EQ(read_text(dir_ / "again.k7"), k7);

    write("load.txt", "CLOAD\"PROG\"\r");
    const CliResult load =
        run(roms() + "--type load.txt --tape fast.wav --seconds 10 --save-snapshot s.mrx");
    ASSERT_EQ(load.status, 0) << load.err;
    write("run.txt", "RUN\r");
    const CliResult go =
        run(roms() + "--load-snapshot s.mrx --type run.txt --seconds 1 --screen-text");
    ASSERT_EQ(go.status, 0) << go.err;
    EXPECT_TRUE(contains(go.out, "\n SOUND 42 ")) << go.out;

    // Refusals: a damaged recording, a sound file given as a K7.
    write("bad.wav", "RIFF\x10\0\0\0WAVEjunk");
    const CliResult bad = run(roms() + "--wav-to-k7 bad.wav out.k7");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.err, "--wav-to-k7: bad.wav: The sound recording is damaged"))
        << bad.err;
    EXPECT_FALSE(fs::exists(dir_ / "out.k7"));
    EXPECT_EQ(run(roms() + "--tape bad.wav").status, 1);
    EXPECT_EQ(run(roms() + "--k7-to-wav fast.wav out.wav").status, 1);
}

TEST_F(Cli, RefusesADamagedSnapshot)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("short.mrx", std::string(100, '\0'));
    const CliResult r = run(roms() + "--load-snapshot short.mrx");
    EXPECT_EQ(r.status, 1);
    // The refusal with the file's name in place of its field, on one line.
    EXPECT_EQ(r.err,
              "tarvik-cli: --load-snapshot: Snapshot refused: the file is too short. short.mrx\n");
}

// A run saved as a machine state and continued by a second run ends in the same state, byte
// for byte, as one run of the whole time; a damaged state is refused.
TEST_F(Cli, AStateSavedAndLoadedContinuesTheRunExactly)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("prog.txt", "10 A=A+1:PRINT A;:GOTO 10\rRUN\r");
    ASSERT_EQ(run(roms() + "--type prog.txt --seconds 1 --save-state half.tvs").status, 0);
    const CliResult second = run(roms() + "--load-state half.tvs --seconds 1 --save-state end.tvs");
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(run(roms() + "--type prog.txt --seconds 2 --save-state whole.tvs").status, 0);
    EXPECT_EQ(read_text(dir_ / "end.tvs"), read_text(dir_ / "whole.tvs"));
    // Opened by name as well.
    const CliResult opened = run(roms() + "half.tvs --seconds 1 --save-state opened.tvs");
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(read_text(dir_ / "opened.tvs"), read_text(dir_ / "whole.tvs"));

    std::string cut = read_text(dir_ / "half.tvs");
    cut.resize(cut.size() - 1);
    write("cut.tvs", cut);
    const CliResult r = run(roms() + "--load-state cut.tvs");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarvik-cli: --load-state: State refused: its size or digest does not match "
                     "(the file was cut or damaged). cut.tvs\n");
}

// Accented letters typed come back as UTF-8.
TEST_F(Cli, ScreenTextShowsAccentedLettersAsUtf8)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("accents.txt", "PRINT \"\xE9\xE8\xE0\xE7\"\r"); // Windows-1252 é è à ç
    const CliResult r = run(roms() + "--type accents.txt --seconds 1 --screen-text");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\n \u00e9\u00e8\u00e0\u00e7 ")) << r.out;
}

// A ROM image that is a loop of links is there, but broken: not "not found".
TEST_F(Cli, ARomImageInALoopOfLinksIsNotMissing)
{
    fs::create_directories(dir_ / "loop");
    fs::create_symlink("vg5k11.bin", dir_ / "loop" / "vg5k10.bin");
    fs::create_symlink("vg5k10.bin", dir_ / "loop" / "vg5k11.bin");
    const CliResult r = run("--rom-dir loop --seconds 0");
    EXPECT_TRUE(
        contains(r.err, "loop/vg5k11.bin: cannot be opened (Too many levels of symbolic links)"))
        << r.err;
    EXPECT_FALSE(contains(r.err, "not found in loop,")) << r.err;
}

struct MountCase {
    const char* name;    // the file given to --tape
    const char* problem; // the reason told after "cannot mount <name>: "
};

class CliMount : public Cli, public ::testing::WithParamInterface<MountCase> {};

TEST_P(CliMount, SaysWhyATapeCannotBeMounted)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    fs::create_directories(dir_ / "folder.k7");
    {
        std::ofstream big(dir_ / "big.k7", std::ios::binary);
    }
    fs::resize_file(dir_ / "big.k7", 64 * 1024 * 1024 + 1); // sparse: takes no room
    const CliResult r = run(roms() + "--seconds 0 --tape " + GetParam().name);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, std::string("--tape: cannot mount ") + GetParam().name + ": " +
                                    GetParam().problem))
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliMount,
    ::testing::Values(MountCase{"folder.k7", "not a regular file"},
                      MountCase{"big.k7", "67108865 bytes, more than a tape holds (67108864)"}));

// An unreadable tape, which only a user other than the super-user meets: the runner is run as
// the user nobody when the test runs as root.
TEST_F(Cli, SaysATapeCannotBeReadForPermission)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("secret.k7", "bytes");
    fs::permissions(dir_ / "secret.k7", fs::perms::none);
    std::string as_user;
    if (::geteuid() == 0) {
        if (std::system("setpriv --help >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without setpriv: an unreadable file cannot be made";
        ASSERT_EQ(::chown(dir_.c_str(), 65534, 65534), 0);
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string command = "cd '" + dir_.string() + "' && " + as_user + "'" TARVIK_CLI "' " +
                                roms() + "--seconds 0 --tape secret.k7 2>cli.err";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    const std::string err = read_text(dir_ / "cli.err");
    EXPECT_TRUE(contains(err, "--tape: cannot mount secret.k7: Permission denied")) << err;
}

TEST_F(Cli, ARecordingInProgressAtTheEndIsFinished)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    // Five lines take about two emulated seconds to record with the tape sound on.
    std::string program;
    for (int line = 1; line <= 5; line++)
        program += std::to_string(line * 10) + " REM ABCDEFGHIJABCDEFGHIJABCDEFGHIJ\r";
    write("save.txt", program + "CSAVE\"P\"\r");
    const CliResult whole =
        run(roms() + "--type save.txt --tape whole.k7 --tape-write --seconds 6");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto size = fs::file_size(dir_ / "whole.k7");
    ASSERT_GT(size, 200u);

    // Ended half a second into the recording, the run goes on until it is complete.
    const CliResult r = run(roms() + "--type save.txt --tape cut.k7 --tape-write --seconds 0.5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        contains(r.err, "the ROM is writing on the tape: going on until the recording ends"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "the recording ended after")) << r.err;
    EXPECT_EQ(read_text(dir_ / "cut.k7"), read_text(dir_ / "whole.k7"));

    // With too short a bound: exit 1, and what the tape holds.
    const CliResult bound =
        run(roms() + "--type save.txt --tape short.k7 --tape-write --seconds 0.5 --tape-wait 0.5");
    EXPECT_EQ(bound.status, 1);
    EXPECT_TRUE(contains(bound.err, "the last recording on it is incomplete")) << bound.err;
    EXPECT_TRUE(contains(bound.err, "the tape holds ")) << bound.err;
    EXPECT_TRUE(contains(bound.err, "0000 : P")) << bound.err;
    EXPECT_LT(fs::file_size(dir_ / "short.k7"), size);
}

TEST_F(Cli, RefusesToWriteAReadOnlyTape)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("kept.k7", "old bytes");
    fs::permissions(dir_ / "kept.k7",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    write("save.txt", "10 REM X\rCSAVE\"P\"\r");
    const CliResult r = run(roms() + "--type save.txt --tape kept.k7 --tape-write --seconds 3");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "--tape-write: kept.k7 is read-only")) << r.err;
    EXPECT_EQ(read_text(dir_ / "kept.k7"), "old bytes");
    EXPECT_EQ(fs::status(dir_ / "kept.k7").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Recordings on a tape that came from a snapshot are not written (nobody can agree to it in a
// headless run) but they are not lost without a word either.
TEST_F(Cli, RecordingsOnARestoredTapeAreToldNotWritten)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult first =
        run(roms() + "--tape named.k7 --tape-write --seconds 1 --save-snapshot s.mrx");
    ASSERT_EQ(first.status, 0) << first.err;
    write("save.txt", "10 REM X\rCSAVE\"P\"\r");
    const CliResult r = run(roms() + "--load-snapshot s.mrx --type save.txt --seconds 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "a recording was written nowhere: the tape " +
                                    (dir_ / "named.k7").string() + " is write-protected"))
        << r.err;
    EXPECT_EQ(fs::file_size(dir_ / "named.k7"), 0u);
}

// A second of silence as an 8-bit mono WAV.
std::string silent_wav()
{
    const uint32_t rate = 44100, samples = 44100;
    std::string wav = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            wav += char(v >> (8 * i));
    };
    auto u16 = [&](uint32_t v) {
        wav += char(v);
        wav += char(v >> 8);
    };
    u32(36 + samples);
    wav += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    wav += "data";
    u32(samples);
    wav += std::string(samples, '\x80');
    return wav;
}

// A conversion that finds nothing writes nothing: the file it would have replaced stays.
TEST_F(Cli, AConversionThatFindsNothingWritesNothing)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("silence.wav", silent_wav());
    write("game.k7", "a tape the user keeps");
    const CliResult to_k7 = run(roms() + "--wav-to-k7 silence.wav game.k7");
    EXPECT_EQ(to_k7.status, 1);
    EXPECT_EQ(to_k7.err, "tarvik-cli: --wav-to-k7: silence.wav holds nothing to convert; "
                         "game.k7 was not written\n");
    EXPECT_EQ(read_text(dir_ / "game.k7"), "a tape the user keeps");

    write("empty.k7", "");
    write("kept.wav", "a recording the user keeps");
    const CliResult to_wav = run(roms() + "--k7-to-wav empty.k7 kept.wav");
    EXPECT_EQ(to_wav.status, 1);
    EXPECT_TRUE(contains(to_wav.err, "empty.k7 holds nothing to convert")) << to_wav.err;
    EXPECT_EQ(read_text(dir_ / "kept.wav"), "a recording the user keeps");
}

// An output that is the same file as an input (by any name) is refused before anything runs.
TEST_F(Cli, AnOutputThatIsAlsoAnInputIsRefused)
{
    write("game.k7", "tape bytes");
    write("prog.txt", "10 REM\r");
    ASSERT_EQ(::link((dir_ / "game.k7").c_str(), (dir_ / "other name.k7").c_str()), 0);
    fs::create_symlink("prog.txt", dir_ / "link.txt");
    const struct {
        const char* args;
        const char* said;
    } cases[] = {
        {"--tape game.k7 --tape-write --save-snapshot game.k7",
         "--save-snapshot game.k7: this file is also an input (--tape)"},
        {"--tape game.k7 --screenshot 'other name.k7'",
         "--screenshot other name.k7: this file is also an input (--tape)"},
        {"--type prog.txt --screenshot link.txt",
         "--screenshot link.txt: this file is also an input (--type)"},
        {"--k7-to-wav game.k7 'other name.k7'",
         "--k7-to-wav other name.k7: this file is also an input (--k7-to-wav)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = run(roms() + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, c.said)) << r.err;
        EXPECT_EQ(read_text(dir_ / "game.k7"), "tape bytes");
        EXPECT_EQ(read_text(dir_ / "prog.txt"), "10 REM\r");
    }

    // The tape a snapshot mounts is an input too.
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    ASSERT_EQ(run(roms() + "--tape game.k7 --seconds 0 --save-snapshot s.mrx").status, 0);
    const CliResult r = run(roms() + "--load-snapshot s.mrx --screenshot 'other name.k7'");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "--screenshot other name.k7: this file is also an input (--tape)"))
        << r.err;
    EXPECT_EQ(read_text(dir_ / "game.k7"), "tape bytes");
}

// A small file system filled to the last byte, mounted for one test where this machine allows
// it (as root); unmounted at the end, even when the test fails.
struct FullDisk {
    fs::path path;
    bool mounted = false;
    explicit FullDisk(const fs::path& at) : path(at)
    {
        fs::create_directories(path);
        mounted =
            std::system(("mount -t tmpfs -o size=256k tmpfs '" + path.string() + "' 2>/dev/null")
                            .c_str()) == 0;
        if (mounted)
            std::system(
                ("cat /dev/zero > '" + (path / "filler").string() + "' 2>/dev/null").c_str());
    }
    ~FullDisk()
    {
        if (mounted)
            std::system(("umount '" + path.string() + "'").c_str());
    }
};

// Printed text that cannot be written is said once, with why, and fails the run; a FIFO is
// not waited on; a full disk is said.
TEST_F(Cli, PrinterFailuresAreSaidOnce)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("print.txt", "LPRINT 1\rLPRINT 2\r");
    fs::create_directories(dir_ / "folder" / "tarvik-printer.txt");
    fs::create_directories(dir_ / "fifo");
    ASSERT_EQ(::mkfifo((dir_ / "fifo" / "tarvik-printer.txt").c_str(), 0600), 0);
    FullDisk full(dir_ / "full");
    struct Case {
        std::string folder;
        const char* why;
    };
    std::vector<Case> cases = {{"folder", "Is a directory"}, {"fifo", "No such device or address"}};
    if (full.mounted)
        cases.push_back({"full", "No space left on device"});
    else
        std::printf("[ SKIPPED  ] a full disk: no tmpfs can be mounted here (the write-fault "
                    "test covers it)\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // A runner waiting on the FIFO is stopped by the bound (status 124).
        const std::string command =
            "cd '" + dir_.string() + "' && LANG=C timeout 20 '" TARVIK_CLI "' " + roms() +
            "--type print.txt --printer " + c.folder + " --seconds 1 2>cli.err";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
        const std::string err = read_text(dir_ / "cli.err");
        const std::string said = "tarvik-cli: The printer could not write: " + c.folder +
                                 "/tarvik-printer.txt: " + c.why + "\n";
        EXPECT_EQ(err, said);
    }
}

// "cannot write" says why: a missing folder, a full disk.
TEST_F(Cli, AWriteFailureSaysWhy)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult r = run(roms() + "--seconds 0 --screenshot no/such/shot.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarvik-cli: --screenshot: cannot write no/such/shot.png: No such file or "
                     "directory\n");
    FullDisk full(dir_ / "full");
    if (!full.mounted)
        GTEST_SKIP() << "no tmpfs can be mounted here for a full disk";
    const CliResult on_full = run(roms() + "--seconds 0 --save-snapshot full/s.mrx");
    EXPECT_EQ(on_full.status, 1);
    EXPECT_EQ(on_full.err, "tarvik-cli: --save-snapshot: cannot write full/s.mrx: No space left "
                           "on device\n");
    EXPECT_FALSE(fs::exists(dir_ / "full" / "s.mrx"));
}

// Text that cannot reach the standard output fails the run, with a word on the error output.
TEST_F(Cli, AFullStandardOutputFailsTheRun)
{
    for (const char* args : {"--version", "--help"}) {
        const CliResult r = run(args, "en_US.UTF-8", "/dev/full");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "tarvik-cli: cannot write the standard output: No space left on device\n");
    }
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult r = run(roms() + "--seconds 1 --screen-text", "en_US.UTF-8", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "cannot write the standard output: No space left on device"))
        << r.err;
}

// A folder deeper than a tape's path field: the tape named from inside it is mounted.
TEST_F(Cli, ATapeInADeepFolderIsMounted)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    fs::path deep = dir_;
    for (int i = 0; i < 4; i++)
        deep /= std::string(80, char('a' + i));
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 300u);
    std::ofstream(deep / "game.k7", std::ios::binary) << std::string(10, '\xD3');
    const std::string command =
        "cd '" + deep.string() + "' && LANG=C '" TARVIK_CLI "' --rom-dir '" + shared_path("roms") +
        "' --tape game.k7 --seconds 0 2>'" + (dir_ / "cli.err").string() + "'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << read_text(dir_ / "cli.err");
}

// A sound tape named by a snapshot was never chosen by this user: it is mounted protected, a
// recording on it goes nowhere (not even into the file by a snapshot's save), and the run says
// so and fails.
TEST_F(Cli, ASnapshotsSoundTapeIsProtectedAndARecordingWrittenNowhereFailsTheRun)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const CliResult first =
        run(roms() + "--tape empty.wav --tape-write --seconds 0.5 --save-snapshot s.mrx");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(fs::file_size(dir_ / "empty.wav"), 0u);
    write("save.txt", "10 REM X\rCSAVE\"P\"\r");
    const CliResult r =
        run(roms() + "--load-snapshot s.mrx --type save.txt --seconds 8 --save-snapshot t.mrx");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "a recording was written nowhere: the tape " +
                                    (dir_ / "empty.wav").string() + " is write-protected"))
        << r.err;
    EXPECT_EQ(fs::file_size(dir_ / "empty.wav"), 0u);
}

// The runner started in the background, in the test's folder: its process id.
pid_t start_runner(const fs::path& dir, const std::string& args)
{
    const std::string command =
        "cd '" + dir.string() + "' && exec '" TARVIK_CLI "' " + args + " >>bg.out 2>>bg.err";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Calls `done` every 20 ms until it is true (true) or `ms` have passed (false).
template <class Done>
bool wait_for(Done done, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        usleep(20000);
    }
    return done();
}

// True while another process holds the advisory lock on `path`.
bool locked_elsewhere(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// A recording is written to its file as soon as the tape has been quiet for a second: a runner
// killed (-9) long before its end has left it on disk.
TEST_F(Cli, ARecordingIsOnDiskOnceTheTapeIsQuietEvenIfTheRunIsKilled)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("save.txt", "10 REM KEPT\rCSAVE\"P\"\r");
    const pid_t runner =
        start_runner(dir_, roms() + "--type save.txt --tape kept.k7 --tape-write --seconds 600");
    ASSERT_GT(runner, 0);
    const bool written = wait_for(
        [&] {
            std::error_code ec;
            return fs::file_size(dir_ / "kept.k7", ec) > 42 && !ec;
        },
        60000);
    kill(runner, SIGKILL);
    int status = 0;
    waitpid(runner, &status, 0);
    ASSERT_TRUE(written) << read_text(dir_ / "bg.err");
    const std::string tape = read_text(dir_ / "kept.k7");
    EXPECT_NE(tape.find("KEPT"), std::string::npos);
}

// Two runners on one tape: the first holds its lock while it runs (also once its recording is
// written), the second gets the tape protected with a word, its recording is written nowhere
// (exit 1) and the first's is kept.
TEST_F(Cli, ASecondRunnerOnATapeInUseGetsItProtected)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    write("first.txt", "10 REM FIRST\rCSAVE\"A\"\r");
    write("second.txt", "10 REM SECOND\rCSAVE\"B\"\r");
    write("shared.k7", "");
    // The first runs far longer than the test: it is ended once the second has run.
    const pid_t first = start_runner(
        dir_, roms() + "--type first.txt --tape shared.k7 --tape-write --seconds 86400");
    ASSERT_GT(first, 0);
    const bool held = wait_for(
        [&] {
            std::error_code ec;
            return fs::file_size(dir_ / "shared.k7", ec) > 42 &&
                   locked_elsewhere(dir_ / "shared.k7");
        },
        60000);
    const CliResult second =
        held ? run(roms() + "--type second.txt --tape shared.k7 --tape-write --seconds 6")
             : CliResult{};
    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(held) << "the first runner never locked the tape";
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_TRUE(contains(second.err, "in use by another program")) << second.err;
    EXPECT_TRUE(contains(second.err, "a recording was written nowhere")) << second.err;
    const std::string tape = read_text(dir_ / "shared.k7");
    EXPECT_NE(tape.find("FIRST"), std::string::npos);
    EXPECT_EQ(tape.find("SECOND"), std::string::npos);
    EXPECT_FALSE(locked_elsewhere(dir_ / "shared.k7")) << "the lock ends with the runner";
}

// Every test removed its folder: checked once all have run.
class NoFolderLeft : public ::testing::Environment {
public:
    void TearDown() override
    {
        for (const fs::path& dir : Cli::made())
            EXPECT_FALSE(fs::exists(dir)) << "left behind: " << dir;
    }
};

const ::testing::Environment* const kNoFolderLeft =
    ::testing::AddGlobalTestEnvironment(new NoFolderLeft);

} // namespace

namespace {

// BASIC listings: entered and started, saved back, recorded on a K7 and read off one (the
// sample game's two recordings numbered, a sound tape read through the ROM), and bad
// listings refused with their line and reason, no file written.
TEST_F(Cli, BasicListingsInAndOut)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const std::string listing = "20 PRINT \"LISTED\";6*7:GOTO 30\r\n30 END\r\n10 PRINT \"é\"\r\n";
    const std::string listed = "10 PRINT \"é\"\n20 PRINT \"LISTED\";6*7:GOTO 30\n30 END\n";
    write("prog.bas", listing);
    const CliResult go = run(roms() + "--load-bas prog.bas --seconds 1 --screen-text --save-bas "
                                      "back.bas");
    ASSERT_EQ(go.status, 0) << go.err;
    EXPECT_TRUE(contains(go.out, "\n LISTED 42 ")) << go.out;
    EXPECT_EQ(read_text(dir_ / "back.bas"), listed);
    EXPECT_TRUE(contains(go.err, "prog.bas: 3 lines loaded.")) << go.err;
    const CliResult kept = run(roms() + "--load-bas prog.bas --no-run --seconds 1 --screen-text");
    EXPECT_FALSE(contains(kept.out, "LISTED")) << kept.out;

    const CliResult to_k7 = run(roms() + "--bas-to-k7 prog.bas prog.k7 --name game");
    ASSERT_EQ(to_k7.status, 0) << to_k7.err;
    EXPECT_TRUE(contains(to_k7.err, "recorded under the name game")) << to_k7.err;
    const std::string k7 = read_text(dir_ / "prog.k7");
    ASSERT_GT(k7.size(), 42u);
    EXPECT_EQ(k7.compare(11, 5, "game\0", 5), 0);
    ASSERT_EQ(run(roms() + "--k7-to-bas prog.k7 again.bas").status, 0);
    EXPECT_EQ(read_text(dir_ / "again.bas"), listed);
    // The same recording as a sound tape.
    ASSERT_EQ(run(roms() + "--k7-to-wav prog.k7 prog.wav --baud 2400").status, 0);
    const CliResult from_sound = run(roms() + "--k7-to-bas prog.wav sound.bas");
    ASSERT_EQ(from_sound.status, 0) << from_sound.err;
    EXPECT_EQ(read_text(dir_ / "sound.bas"), listed);

    // Both of the game's recordings, numbered.
    const std::string game = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(game);
    const CliResult both = run(roms() + "--k7-to-bas '" + game + "' game.bas");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(read_text(dir_ / "game-1.bas").substr(0, 12), "1 CLEAR250\n2");
    EXPECT_EQ(read_text(dir_ / "game-2.bas").substr(0, 12), "1 CLEAR300:P");
    EXPECT_FALSE(fs::exists(dir_ / "game.bas"));

    // Refusals: the line and the reason, nothing written, an existing file left alone.
    write("out.k7", "old");
    struct Bad {
        std::string text;
        const char* said;
    };
    const Bad bad[] = {
        {"10 PRINT\nPRINT 2\n", "prog.bad: Line 2: the line has no number."},
        {"10 PRINT\n65530 END\n", "prog.bad: Line 2: line number above 65529."},
        {"10 PRINT \"\xE9\"\n", "prog.bad: Line 1: 0xE9 is not a character of the VG5000."},
    };
    for (const Bad& b : bad) {
        write("prog.bad", b.text);
        for (const std::string args : {"--bas-to-k7 prog.bad out.k7", "--load-bas prog.bad"}) {
            const CliResult r = run(roms() + args);
            EXPECT_EQ(r.status, 1) << args;
            EXPECT_TRUE(contains(r.err, b.said)) << r.err;
        }
        EXPECT_EQ(read_text(dir_ / "out.k7"), "old");
    }
    write("code.k7", std::string(10, '\xD3') + "\x01" + "CODE" + std::string(17, '\0') +
                         std::string(10, '\xD6') + "data");
    const CliResult not_basic = run(roms() + "--k7-to-bas code.k7 code.bas");
    EXPECT_EQ(not_basic.status, 1);
    EXPECT_TRUE(contains(not_basic.err, "Recording 1 (CODE): not a BASIC program."))
        << not_basic.err;
    EXPECT_FALSE(fs::exists(dir_ / "code.bas"));
}

// A file named on the command line is loaded and started as the desktop program does: a tape
// that starts itself once loaded (no "RUN" typed after it, no warning), a BASIC listing
// entered and started, a snapshot restored, a text typed; a name of no known kind stays an unknown
// argument.
TEST_F(Cli, OpensATapeAListingAndASnapshotAsTheDesktopDoes)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    const CliResult game = run(roms() + "'" + k7 + "' --seconds 20 --screen-text");
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_EQ(game.err, "");
    EXPECT_FALSE(contains(game.out, "Ok!")) << game.out; // the game's title, not BASIC's prompt

    write("prog.BAS", "10 PRINT \"HI\";\"THERE\"\n");
    const CliResult listing = run(roms() + "prog.BAS --seconds 1 --save-snapshot s.mrx");
    EXPECT_EQ(listing.status, 0) << listing.err;
    const CliResult restored = run(roms() + "s.mrx --seconds 0.1 --screen-text");
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_TRUE(contains(restored.out, "\n HITHERE ")) << restored.out;
    write("keys.txt", "PRINT 6*7\r");
    const CliResult typed = run(roms() + "keys.txt --seconds 1 --screen-text");
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_TRUE(contains(typed.out, "\n  42 ")) << typed.out;

    write("notes.doc", "");
    const CliResult unknown = run(roms() + "notes.doc");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(contains(unknown.err, "unknown argument \"notes.doc\"")) << unknown.err;
}

} // namespace
