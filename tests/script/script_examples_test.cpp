// The scripts of examples/ run by tarvik-cli as a user runs them, each to exit status 0, with
// MABOOL's tape as their first argument; and the MABOOL run twice gives the same pictures.
#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/shared_data.h"

namespace {

struct CliRun {
    int status;      // exit status, -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

// tarvik-cli --script examples/NAME.lua TAPE in the scratch folder `dir`.
CliRun run_example(const ScratchDir& dir, const std::string& name)
{
    const std::string command = "cd '" + dir.path + "' && env LANG=C XDG_DATA_HOME='" + dir.path +
                                "/data' '" TARVIK_CLI "' --rom-dir '" + shared_path("roms") +
                                "' --script '" TARVIK_SOURCE_DIR "/examples/" + name + ".lua' '" +
                                shared_path("tapes/mabool.k7") + "' >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(dir.path + "/out.txt"),
            read_text(dir.path + "/err.txt")};
}

TEST(ScriptExamples, EachRunsToItsEnd)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_SHARED(shared_path("tapes/mabool.k7"));
    for (const char* name : {"basic", "machine_code"}) {
        ScratchDir dir;
        const CliRun r = run_example(dir, name);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "") << name;
    }
    ScratchDir dir;
    run_example(dir, "basic");
    EXPECT_EQ(read_text(dir.path + "/basic-squares.png").substr(1, 3), "PNG");
}

// The game's title, its first stage and the player moved by the joystick: three different
// pictures, the same in both runs.
TEST(ScriptExamples, MaboolReachesItsFirstStageTheSameWayTwice)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_SHARED(shared_path("tapes/mabool.k7"));
    ScratchDir first_dir;
    const CliRun first = run_example(first_dir, "mabool");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("title\t"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("stage 1\t"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("moved\t"), std::string::npos) << first.out;
    ScratchDir second_dir;
    const CliRun second = run_example(second_dir, "mabool");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(read_file(second_dir.path + "/mabool-stage1.png"),
              read_file(first_dir.path + "/mabool-stage1.png"));
}

} // namespace
