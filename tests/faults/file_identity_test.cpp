// What a replaced file stays: its mode, owner, other hard links and the symbolic links to it;
// a read-only target is refused, a directory without write permission gets the file rewritten
// in place, temporary files of dead processes are cleared away; and a tape restored from a
// snapshot whose write-back was declined is remembered write-protected.
//
// Permissions do not stop the super-user, so the cases about them run in a child process as
// the user nobody (65534) when the test runs as root; as any other user they run as that user.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_replace.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "z80/z80.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kCannotDrop = "cannot become the user nobody\n";

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

FileReplaced replace_with(const std::string& path, const std::string& text)
{
    const FilePiece piece = {text.data(), text.size()};
    return file_replace_result(path.c_str(), &piece, 1);
}

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Msg> warnings;
FrontEnd test_front_end = kSilentFrontEnd; // the front end these tests install

class FileIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tarvik-identity-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        warnings.clear();
        test_front_end = kSilentFrontEnd;
        test_front_end.post_warning = [](void*, Msg message) { warnings.push_back(message); };
        front_end = &test_front_end;
    }
    void TearDown() override
    {
        std::free(tape.data);
        tape = TapeImage{};
        tape.write_protected = true;
        front_end = &kSilentFrontEnd;
        // A directory made read-only by a case is opened again first.
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(dir_, ignored))
            if (e.is_directory(ignored))
                chmod(e.path().c_str(), 0700);
        fs::remove_all(dir_, ignored);
    }
    std::string at(const char* name) const { return dir_ + "/" + name; }

    // Runs `body` as an unprivileged user (see the head of the file) in a child process; the
    // child's failures come back as text, one line each, and are reported here.
    template <typename Body>
    void as_user(Body body)
    {
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
        }
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_fds[0]);
            std::string failures;
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                failures = kCannotDrop;
            else
                body(failures);
            (void)!::write(pipe_fds[1], failures.data(), failures.size());
            _exit(0);
        }
        close(pipe_fds[1]);
        std::string failures;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
            failures.append(buffer, size_t(n));
        close(pipe_fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failures == kCannotDrop)
            GTEST_SKIP() << "running as root, but the user nobody cannot be taken on here";
        EXPECT_EQ(failures, "");
    }

    std::string dir_;
};

// Adds a line to `failures` when `ok` is false (the checks of a child process).
void check(std::string& failures, bool ok, const std::string& what)
{
    if (!ok)
        failures += what + "\n";
}

TEST_F(FileIdentity, ModeOwnerHardLinksAndSymbolicLinksAreKept)
{
    // Permission bits.
    write_text(at("game.k7"), "old");
    ASSERT_EQ(chmod(at("game.k7").c_str(), 0640), 0);
    EXPECT_EQ(replace_with(at("game.k7"), "new bytes"), FileReplaced::replaced);
    struct stat st {};
    ASSERT_EQ(stat(at("game.k7").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_text(at("game.k7")), "new bytes");

    // Owner and group, which only the super-user can give away.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(at("game.k7").c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(replace_with(at("game.k7"), "owned"), FileReplaced::replaced);
        ASSERT_EQ(stat(at("game.k7").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNobody);
    } else {
        std::printf(
            "[ SKIPPED  ] owner kept: only the super-user can give a file to another user\n");
    }

    // A second hard link sees the new content: the file itself was rewritten.
    ASSERT_EQ(link(at("game.k7").c_str(), at("copy.k7").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(at("game.k7").c_str(), &before), 0);
    EXPECT_EQ(replace_with(at("game.k7"), "shared by both names, and longer than before"),
              FileReplaced::replaced);
    EXPECT_EQ(read_text(at("copy.k7")), "shared by both names, and longer than before");
    EXPECT_EQ(replace_with(at("copy.k7"), "short"), FileReplaced::replaced);
    EXPECT_EQ(read_text(at("game.k7")), "short");
    ASSERT_EQ(stat(at("game.k7").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_nlink, 2u);

    // Through a relative symbolic link (into a subdirectory) and a dangling one.
    fs::create_directories(at("tapes"));
    write_text(at("tapes/real.k7"), "old");
    ASSERT_EQ(symlink("tapes/real.k7", at("link.k7").c_str()), 0);
    ASSERT_EQ(symlink("tapes/later.k7", at("dangling.k7").c_str()), 0);
    ASSERT_EQ(symlink("dangling.k7", at("chain.k7").c_str()), 0);
    EXPECT_EQ(replace_with(at("link.k7"), "through the link"), FileReplaced::replaced);
    EXPECT_EQ(read_text(at("tapes/real.k7")), "through the link");
    EXPECT_EQ(replace_with(at("chain.k7"), "made at the end"), FileReplaced::replaced);
    EXPECT_EQ(read_text(at("tapes/later.k7")), "made at the end");
    for (const char* name : {"link.k7", "dangling.k7", "chain.k7"})
        EXPECT_TRUE(fs::is_symlink(at(name))) << name;
    EXPECT_EQ(entries(at("tapes")), (std::vector<std::string>{"later.k7", "real.k7"}));

    // A loop of links is no file: nothing is written.
    ASSERT_EQ(symlink("loop_b", at("loop_a").c_str()), 0);
    ASSERT_EQ(symlink("loop_a", at("loop_b").c_str()), 0);
    EXPECT_EQ(replace_with(at("loop_a"), "x"), FileReplaced::failed);
    EXPECT_FALSE(file_may_write(at("loop_a").c_str()));
}

// A file without any write bit is read-only for every user, the super-user too.
TEST_F(FileIdentity, AFileWithoutWriteBitsIsRefused)
{
    write_text(at("game.k7"), "keep me");
    ASSERT_EQ(chmod(at("game.k7").c_str(), 0444), 0);
    EXPECT_FALSE(file_may_write(at("game.k7").c_str()));
    EXPECT_EQ(replace_with(at("game.k7"), "new"), FileReplaced::read_only);
    EXPECT_EQ(read_text(at("game.k7")), "keep me");
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"game.k7"});
}

TEST_F(FileIdentity, ReadOnlyTargetsAreRefusedForAnUnprivilegedUser)
{
    const std::string dir = dir_;
    as_user([&](std::string& failures) {
        const std::string k7 = dir + "/game.k7";
        // The user's own file, mode 444 (444 and 644 owned by another user alike).
        write_text(k7, "keep me");
        chmod(k7.c_str(), 0444);
        check(failures, replace_with(k7, "new") == FileReplaced::read_only, "444 file not refused");
        check(failures, read_text(k7) == "keep me", "444 file changed");

        // The tape on it: the first recorded byte is refused as on a protected tape.
        std::snprintf(tape.path, sizeof tape.path, "%s", k7.c_str());
        tape.write_protected = false;
        tape_load(vg5000, false);
        check(failures, tape.mounted, "read-only tape not mounted");
        check(failures, tape_status_name(tape) == "(R) game.k7",
              "status: " + tape_status_name(tape));
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        check(failures, !tape.modified && warnings == std::vector<Msg>{Msg::tape_write_protected},
              "a byte was recorded");
        // Made read-only after recording: the write-back says so and keeps the bytes.
        chmod(k7.c_str(), 0644);
        warnings.clear();
        machine.cycle_clock += int64_t(config.cpu_khz) * 1000 * kTapeQuietSeconds; // a new one
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        chmod(k7.c_str(), 0444);
        check(failures, tape.modified, "no byte recorded on a writable tape");
        check(failures, !tape_flush(vg5000) && tape.modified,
              "flush to a read-only file succeeded");
        check(failures, warnings == std::vector<Msg>{Msg::tape_file_read_only},
              "no read-only warning");
        check(failures, read_text(k7) == "keep me", "read-only tape file changed");
        tape.modified = false;

        // The settings file.
        start_dir = dir + "/";
        const std::string ini = start_dir + kSettingsFileName;
        write_text(ini, "old settings");
        chmod(ini.c_str(), 0444);
        warnings.clear();
        check(failures, !settings_save(vg5000), "read-only settings file written");
        check(failures, warnings == std::vector<Msg>{Msg::settings_read_only},
              "no settings warning");
        check(failures, read_text(ini) == "old settings", "settings file changed");
        check(failures, entries(dir) == (std::vector<std::string>{"game.k7", "tarvik.ini"}),
              "files left");
    });
}

TEST_F(FileIdentity, ADirectoryWithoutWritePermissionGetsTheFileRewrittenInPlace)
{
    const std::string dir = dir_;
    // The journal of the rewrite goes to the data folder, which this user may write.
    const std::string data = dir + "/data";
    fs::create_directories(data);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(data.c_str(), kNobody, kNobody), 0);
    }
    start_dir = data + "/";
    as_user([&](std::string& failures) {
        const std::string k7 = dir + "/game.k7";
        write_text(k7, "old tape bytes, a little longer");
        chmod(dir.c_str(), 0555);
        std::snprintf(tape.path, sizeof tape.path, "%s", k7.c_str());
        tape.write_protected = false;
        tape_load(vg5000, false);
        tape_set_position(vg5000, 0);
        for (char c : std::string("NEW")) {
            cpu.A = static_cast<uint8_t>(c);
            tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        }
        check(failures, tape_flush(vg5000) && !tape.modified, "in-place write-back failed");
        check(failures, warnings == std::vector<Msg>{Msg::tape_written_in_place},
              "the in-place write was not told");
        check(failures, read_text(k7) == "NEW tape bytes, a little longer",
              "content: " + read_text(k7));
        check(failures, entries(dir) == (std::vector<std::string>{"data", "game.k7"}),
              "files left");
        check(failures, entries(data).empty(), "journal left");
        // A new file cannot be made there at all.
        check(failures, replace_with(dir + "/other.k7", "x") == FileReplaced::failed,
              "new file made");
        chmod(dir.c_str(), 0755);
    });
}

TEST_F(FileIdentity, TemporaryFilesOfDeadProcessesAreRemoved)
{
    // A process that has ended: its id is free (for now).
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);

    const std::string stale = at("game.k7.tarvik-") + std::to_string(dead) + "-0.tmp";
    const std::string fresh = at("game.k7.tarvik-") + std::to_string(dead) + "-1.tmp";
    const std::string alive = at("game.k7.tarvik-") + std::to_string(getppid()) + "-0.tmp";
    const std::string other = at("other.k7.tarvik-") + std::to_string(dead) + "-0.tmp";
    for (const std::string* p : {&stale, &fresh, &alive, &other})
        write_text(*p, "left by a kill");
    const struct timespec old_times[2] = {{std::time(nullptr) - 3600, 0},
                                          {std::time(nullptr) - 3600, 0}};
    for (const std::string* p : {&stale, &alive, &other})
        ASSERT_EQ(utimensat(AT_FDCWD, p->c_str(), old_times, 0), 0);

    write_text(at("game.k7"), "old");
    EXPECT_EQ(replace_with(at("game.k7"), "new"), FileReplaced::replaced);
    // Only the old one of the dead process beside this very file goes; one still changing
    // may belong to a process this one cannot see.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other));
}

// A tape restored from a snapshot, its write-back declined at quit: the settings must not
// remember it as writable, or the next start would write to that file without a question.
TEST_F(FileIdentity, ADeclinedWriteBackIsRememberedProtected)
{
    start_dir = dir_ + "/";
    const std::string victim = at("victim.txt");
    write_text(victim, "precious text");
    std::snprintf(tape.path, sizeof tape.path, "%s", victim.c_str());
    tape.write_protected = false;
    tape_load(vg5000, false);
    ASSERT_EQ(tape.mounted, 1);
    tape.write_back = WriteBack::ask; // as snapshot_load leaves it
    cpu.A = 0x55;
    tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    ASSERT_EQ(tape.modified, 1);

    test_front_end.ask_user = [](void*, MsgWith, const char*) { return FrontEndAnswer::no; };
    EXPECT_FALSE(tape_flush(vg5000));
    ASSERT_TRUE(settings_save(vg5000));

    // The next start.
    std::free(tape.data);
    tape = TapeImage{};
    settings_defaults(vg5000);
    ASSERT_TRUE(settings_load(vg5000));
    EXPECT_EQ(std::string(tape.path), victim);
    EXPECT_TRUE(tape.write_protected);
    tape_load(vg5000, false);
    tape_set_position(vg5000, 0);
    tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    EXPECT_FALSE(tape.modified);
    EXPECT_TRUE(tape_flush(vg5000));
    EXPECT_EQ(read_text(victim), "precious text");
}

} // namespace
