// Rewrites in place (a file with a second hard link, a folder that takes no new file) are
// journaled: a process killed at random moments while rewriting a large file leaves it old,
// new, or completed to the new content by the next reader — never torn; a torn tape with its
// journal is read whole; journals in the data folder are replayed at start-up; an incomplete
// journal or one of another file is only removed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/front_end.h"
#include "media/file_journal.h"
#include "media/file_replace.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "media/user_folders.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::vector<uint8_t> whole(const std::string& path)
{
    std::vector<uint8_t> bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    uint8_t buffer[1 << 16];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    close(fd);
    return bytes;
}

void put(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Written over the same inode, so that both names keep seeing it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
}

std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<uint8_t>((i * 131 + seed) ^ (i >> 9));
    return bytes;
}

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> notices;
FrontEnd noting = kSilentFrontEnd; // keeps the notices

class FileJournalTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string files, data; // the user's folder and the data folder

    void SetUp() override
    {
        files = dir.path + "/files";
        data = dir.path + "/data";
        fs::create_directories(files);
        fs::create_directories(data);
        user_folders = UserFolders{};
        user_folders.data = data + "/";
        notices.clear();
        noting = kSilentFrontEnd;
        noting.post_notice = [](void*, MsgWith, const char* detail) { notices.push_back(detail); };
        front_end = &noting;
    }
    void TearDown() override
    {
        user_folders = UserFolders{};
        front_end = &kSilentFrontEnd;
    }
    std::string at(const char* name) const { return files + "/" + name; }
};

// The journal a writer killed before its rewrite leaves: `target` given `content`, unlocked.
void leave_journal(const std::string& target, const std::vector<uint8_t>& content)
{
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    const FilePiece piece = {content.data(), content.size()};
    FileJournal journal;
    ASSERT_TRUE(file_journal_begin(target, st, &piece, 1, journal));
    close(journal.fd); // the lock goes with the writer, the journal stays
}

// Runs a child that rewrites `path` with `content`; SIGKILLs it after `delay` (negative: lets
// it finish). Returns true when it was killed before it ended.
bool rewrite_in_child(const std::string& path, const std::vector<uint8_t>& content,
                      std::chrono::microseconds delay)
{
    const pid_t child = fork();
    if (child == 0) {
        const FilePiece piece = {content.data(), content.size()};
        _exit(file_replace(path.c_str(), &piece, 1) ? 0 : 3);
    }
    if (delay.count() >= 0) {
        usleep(static_cast<useconds_t>(delay.count()));
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

TEST_F(FileJournalTest, AKillDuringAnInPlaceRewriteNeverLeavesATornFile)
{
    const size_t kSize = 2 << 20;
    const std::vector<uint8_t> old_bytes = pattern(kSize, 1);
    const std::vector<uint8_t> new_bytes = pattern(kSize + 4097, 2);
    const std::string game = at("game.k7"), second = dir.path + "/second name.k7";

    // How long an undisturbed rewrite takes, its process's start and end included (the
    // quickest of three): the kills fall anywhere in that time.
    put(game, old_bytes);
    ASSERT_EQ(link(game.c_str(), second.c_str()), 0);
    auto took = std::chrono::microseconds::max();
    for (int i = 0; i < 3; i++) {
        put(game, old_bytes);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_FALSE(rewrite_in_child(game, new_bytes, std::chrono::microseconds(-1)));
        took = std::min(took, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start));
        ASSERT_EQ(whole(second), new_bytes);
    }

    std::mt19937 random(22);
    std::uniform_int_distribution<long> moment(0, took.count());
    int old_left = 0, new_left = 0, completed = 0, killed = 0;
    constexpr int kRuns = 200;
    for (int run = 0; run < kRuns; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        put(game, old_bytes);
        killed += rewrite_in_child(game, new_bytes, std::chrono::microseconds(moment(random)));
        // The next start: the tape is looked at before it is read.
        const JournalRecovery r = file_journal_recover(kSilentFrontEnd, game.c_str());
        const std::vector<uint8_t> now = whole(second);
        ASSERT_TRUE(now == old_bytes || now == new_bytes)
            << "torn: " << now.size() << " bytes, recovery " << int(r);
        completed += r == JournalRecovery::completed;
        if (r != JournalRecovery::completed)
            (now == old_bytes ? old_left : new_left)++;
        ASSERT_EQ(names_in(files), std::vector<std::string>{"game.k7"});
        ASSERT_TRUE(names_in(data).empty());
        struct stat st {};
        ASSERT_EQ(stat(game.c_str(), &st), 0);
        ASSERT_EQ(st.st_nlink, 2u);
    }
    std::printf("%d runs, %d killed: %d old, %d new, %d completed from the journal\n", kRuns,
                killed, old_left, new_left, completed);
    EXPECT_GT(completed, 0) << "no kill fell inside the rewrite itself";
}

// A torn tape beside its complete journal (the kill fell in the rewrite): mounting it reads
// the new content whole and says so.
TEST_F(FileJournalTest, ATornTapeIsCompletedFromItsJournalWhenMounted)
{
    const std::string game = at("game.k7");
    const std::vector<uint8_t> old_bytes = pattern(3000, 3), new_bytes = pattern(3500, 4);
    put(game, old_bytes);
    leave_journal(game, new_bytes);
    // Killed in the rewrite: new up to a byte, old after it.
    std::vector<uint8_t> torn = old_bytes;
    std::memcpy(torn.data(), new_bytes.data(), 1000);
    put(game, torn);
    EXPECT_EQ(names_in(files), (std::vector<std::string>{".game.k7.tarvik-journal", "game.k7"}));

    std::snprintf(tape.path, sizeof tape.path, "%s", game.c_str());
    tape_load(vg5000, false);
    ASSERT_EQ(tape.mounted, 1);
    ASSERT_EQ(tape.length, 3500);
    EXPECT_EQ(std::memcmp(tape.data, new_bytes.data(), 3500), 0);
    EXPECT_EQ(whole(game), new_bytes);
    EXPECT_EQ(names_in(files), std::vector<std::string>{"game.k7"});
    EXPECT_EQ(notices, std::vector<std::string>{game});
    tape_unload(vg5000);
}

// A folder that takes no new file keeps its journal in the data folder; one left there by a
// kill is replayed at the next start, found by the path it records.
TEST_F(FileJournalTest, DataFolderJournalsAreReplayedAtStartUp)
{
    const std::string game = at("game.k7");
    const std::vector<uint8_t> old_bytes = pattern(5000, 5), new_bytes = pattern(4000, 6);
    put(game, old_bytes);
    struct stat st {};
    ASSERT_EQ(stat(game.c_str(), &st), 0);
    // The writer may not add files to the folder: as the user nobody when this runs as root
    // (permissions do not stop the super-user), else with the folder made read-only.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
        ASSERT_EQ(chown(data.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(game.c_str(), kNobody, kNobody), 0);
    } else {
        ASSERT_EQ(chmod(files.c_str(), 0555), 0);
    }
    const pid_t child = fork();
    if (child == 0) {
        if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(2);
        const FilePiece piece = {new_bytes.data(), new_bytes.size()};
        FileJournal journal;
        // Killed before the rewrite: the journal is left, unlocked.
        _exit(file_journal_begin(game, st, &piece, 1, journal) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(files.c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot become the user nobody";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(names_in(files), std::vector<std::string>{"game.k7"});
    ASSERT_EQ(names_in(data).size(), 1u);
    EXPECT_EQ(file_journal_recover_all(kSilentFrontEnd), 1);
    EXPECT_EQ(whole(game), new_bytes);
    EXPECT_TRUE(names_in(data).empty());
}

// Only a complete journal of this very file is replayed.
TEST_F(FileJournalTest, IncompleteOrForeignJournalsAreOnlyRemoved)
{
    const std::string game = at("game.k7");
    const std::vector<uint8_t> old_bytes = pattern(2000, 7), new_bytes = pattern(2000, 8);
    struct Case {
        const char* what;
        size_t cut;       // journal bytes removed from its end
        bool other_inode; // the name holds another file since
    };
    const Case cases[] = {
        {"cut journal", 9, false}, {"cut in its head", 2030, false}, {"another file", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(game, old_bytes);
        leave_journal(game, new_bytes);
        const std::string journal = files + "/.game.k7.tarvik-journal";
        fs::resize_file(journal, fs::file_size(journal) - c.cut);
        if (c.other_inode) {
            // Another file takes the name (the first is kept alive, so its inode is not
            // given again).
            ASSERT_EQ(rename(game.c_str(), (dir.path + "/kept.k7").c_str()), 0);
            put(game, old_bytes);
        }
        EXPECT_EQ(file_journal_recover(kSilentFrontEnd, game.c_str()), JournalRecovery::discarded);
        EXPECT_EQ(whole(game), old_bytes);
        EXPECT_EQ(names_in(files), std::vector<std::string>{"game.k7"});
    }
    EXPECT_TRUE(notices.empty());
}

} // namespace
