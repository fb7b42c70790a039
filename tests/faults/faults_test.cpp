// Every file the program writes, with each step of the write made to fail in turn: the K7
// write-back, snapshots, screenshots, the settings file and the key file.
//
// The test runs as root, so permissions cannot make a write fail; instead this program
// defines the libc calls that create, write, sync, close and rename files, and forwards them
// to the real ones (dlsym RTLD_NEXT) except for the one call, counted from arming, that is to
// fail. A failing write stores half of its bytes and leaves the disk "full" (later writes fail
// too), as a full file system would. For each writer and each step N: the Nth call fails, the
// writer must say so, the old file must be intact with no temporary file left beside it, and
// the next attempt, without a fault, must write what an undisturbed write writes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/printer.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_box.h"
#include "media/screenshot.h"
#include "media/tape.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/screenshot_quick.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

// ---- The fault switch ----------------------------------------------------------------------

namespace fault {

int fail_at = 0;                // the counted call that fails (1 = the first); 0: no fault
int counted = 0;                // calls counted since arming
bool injected = false;          // the call fail_at was reached and made to fail
bool disk_full = false;         // after a failed write, every write fails
bool kill_instead = false;      // the call fail_at kills the process (SIGKILL) instead
std::vector<std::string> steps; // the counted calls, in order
std::set<int> fds;              // descriptors opened for writing since arming
std::set<FILE*> files;          // streams opened for writing since arming

void arm(int n)
{
    fail_at = n;
    counted = 0;
    injected = false;
    disk_full = false;
    steps.clear();
    fds.clear();
    files.clear();
}

void disarm()
{
    fail_at = 0;
}

// Counts one call of kind `step`; true when this one is to fail.
bool hit(const char* step)
{
    if (fail_at == 0)
        return false;
    steps.emplace_back(step);
    if (++counted != fail_at)
        return false;
    if (kill_instead)
        raise(SIGKILL);
    injected = true;
    return true;
}

template <typename F>
F real(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr)
        std::abort();
    return reinterpret_cast<F>(f);
}

bool opens_for_writing(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0;
}

bool mode_writes(const char* mode)
{
    return std::strpbrk(mode, "wa+") != nullptr;
}

mode_t mode_of(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int opened(int fd, int flags)
{
    if (fd >= 0 && fail_at != 0 && opens_for_writing(flags))
        fds.insert(fd);
    return fd;
}

FILE* opened(FILE* f, const char* mode)
{
    if (f != nullptr && fail_at != 0 && mode_writes(mode))
        files.insert(f);
    return f;
}

} // namespace fault

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = fault::mode_of(flags, args);
    va_end(args);
    if (fault::opens_for_writing(flags) && fault::hit("create")) {
        errno = ENOSPC;
        return -1;
    }
    static auto next = fault::real<int (*)(const char*, int, ...)>("open");
    return fault::opened(next(path, flags, mode), flags);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = fault::mode_of(flags, args);
    va_end(args);
    if (fault::opens_for_writing(flags) && fault::hit("create")) {
        errno = ENOSPC;
        return -1;
    }
    static auto next = fault::real<int (*)(const char*, int, ...)>("open64");
    return fault::opened(next(path, flags, mode), flags);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = fault::mode_of(flags, args);
    va_end(args);
    if (fault::opens_for_writing(flags) && fault::hit("create")) {
        errno = ENOSPC;
        return -1;
    }
    static auto next = fault::real<int (*)(int, const char*, int, ...)>("openat");
    return fault::opened(next(dir, path, flags, mode), flags);
}

int creat(const char* path, mode_t mode)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    if (fault::mode_writes(mode) && fault::hit("create")) {
        errno = ENOSPC;
        return nullptr;
    }
    static auto next = fault::real<FILE* (*)(const char*, const char*)>("fopen");
    return fault::opened(next(path, mode), mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    if (fault::mode_writes(mode) && fault::hit("create")) {
        errno = ENOSPC;
        return nullptr;
    }
    static auto next = fault::real<FILE* (*)(const char*, const char*)>("fopen64");
    return fault::opened(next(path, mode), mode);
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    static auto next = fault::real<ssize_t (*)(int, const void*, size_t)>("write");
    if (fault::fds.count(fd) != 0 && (fault::hit("write") || fault::disk_full)) {
        if (fault::disk_full || size < 2) {
            errno = ENOSPC;
            return -1;
        }
        fault::disk_full = true;
        return next(fd, bytes, size / 2);
    }
    return next(fd, bytes, size);
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* f)
{
    static auto next = fault::real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    if (fault::files.count(f) != 0 && (fault::hit("write") || fault::disk_full)) {
        const bool first = !fault::disk_full;
        fault::disk_full = true;
        errno = ENOSPC;
        return first && count >= 2 ? next(bytes, size, count / 2, f) : 0;
    }
    return next(bytes, size, count, f);
}

int fsync(int fd)
{
    static auto next = fault::real<int (*)(int)>("fsync");
    if (fault::fds.count(fd) != 0 && fault::hit("sync")) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int fdatasync(int fd)
{
    static auto next = fault::real<int (*)(int)>("fdatasync");
    if (fault::fds.count(fd) != 0 && fault::hit("sync")) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int fchmod(int fd, mode_t mode) noexcept
{
    static auto next = fault::real<int (*)(int, mode_t)>("fchmod");
    if (fault::fds.count(fd) != 0 && fault::hit("chmod")) {
        errno = EPERM;
        return -1;
    }
    return next(fd, mode);
}

// A failing close still closes (as the kernel does); it reports the error of a late write.
int close(int fd)
{
    static auto next = fault::real<int (*)(int)>("close");
    const bool tracked = fault::fds.erase(fd) != 0;
    const int result = next(fd);
    if (tracked && fault::hit("close")) {
        errno = EIO;
        return -1;
    }
    return result;
}

int fclose(FILE* f)
{
    static auto next = fault::real<int (*)(FILE*)>("fclose");
    const bool tracked = fault::files.erase(f) != 0;
    const int result = next(f);
    if (tracked && fault::hit("close")) {
        errno = EIO;
        return EOF;
    }
    return result;
}

int rename(const char* from, const char* to) noexcept
{
    static auto next = fault::real<int (*)(const char*, const char*)>("rename");
    if (fault::hit("rename")) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept
{
    static auto next = fault::real<int (*)(int, const char*, int, const char*)>("renameat");
    if (fault::hit("rename")) {
        errno = EIO;
        return -1;
    }
    return next(from_dir, from, to_dir, to);
}

} // extern "C"

// ---- The writers -----------------------------------------------------------------------------

namespace {

std::string dir; // the test's directory, also start_dir and the current directory

std::string in_dir(const char* name)
{
    return dir + "/" + name;
}

std::vector<std::string> entries()
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The K7 tape in memory: a mounted, modified tape of 3000 bytes whose file is "game.k7".
void prepare_tape()
{
    std::free(tape.data);
    tape = TapeImage{};
    tape.capacity = 4096;
    tape.data = static_cast<uint8_t*>(std::calloc(size_t(tape.capacity), 1));
    for (int i = 0; i < 3000; i++)
        tape.data[i] = static_cast<uint8_t>(i * 11);
    tape.length = 3000;
    tape.position = 1500;
    tape.mounted = true;
    tape.modified = true;
    tape.write_protected = false;
    tape.write_back = WriteBack::allowed;
    std::snprintf(tape.path, sizeof tape.path, "%s", in_dir("game.k7").c_str());
}

void forget_tape()
{
    std::free(tape.data);
    tape = TapeImage{};
    tape.write_protected = true;
}

void prepare_machine()
{
    forget_tape();
    settings_defaults(vg5000);
    config.cpu_khz = 8000;
    text_language = 1;
    machine.ram_top = kRamTopStandard;
    machine_map_memory(machine, cpu);
    for (int i = 0; i < kRamSize; i++)
        machine.ram[i] = static_cast<uint8_t>(i);
    cpu.PC = 0x4321;
    std::strcpy(key_sim.text_path, "listing.txt");
}

void prepare_screen()
{
    ef9345.pixel_repeat = 3;
    for (int i = 0; i < kScreenWidth * kScreenHeight; i++)
        screen.pixels[i] = (i % 7) * 0x00102030u;
}

void prepare_keys()
{
    std::memcpy(key_map.codes, kDefaultKeyCodes, sizeof key_map.codes);
    key_map.codes[0] = 0x1234;
    key_map.codes[74] = 0x0147;
}

bool flush_tape()
{
    return tape_flush(vg5000);
}
bool unload_tape()
{
    return tape_unload(vg5000);
}
bool save_snapshot()
{
    return snapshot_save(vg5000, in_dir("state.mrx").c_str());
}
bool save_snapshot_as()
{
    const FileBox box = snapshot_save_as_path(vg5000, in_dir("state.mrx").c_str());
    const bool written = box.title == Msg::snapshot_saved;
    // A failure is told: Msg::file_write_error with the path, under "Snapshot error".
    if (!written) {
        EXPECT_EQ(box.title, Msg::snapshot_error);
        EXPECT_EQ(box.text, Msg::file_write_error);
        EXPECT_EQ(box.detail, in_dir("state.mrx"));
    }
    return written;
}
bool save_screenshot()
{
    return screenshot_write(ef9345, screen, in_dir("picture.bmp").c_str());
}
bool save_settings()
{
    return settings_save(vg5000);
}
bool save_keys()
{
    return keymap_save(key_map) == 1;
}

// After a failed write-back or unload, the tape is still there to be written.
void tape_kept()
{
    EXPECT_TRUE(tape.mounted);
    EXPECT_TRUE(tape.modified);
    EXPECT_EQ(tape.length, 3000);
    EXPECT_EQ(tape.data[2999], static_cast<uint8_t>(2999 * 11));
}

struct Writer {
    const char* name;
    const char* file;        // the file it replaces, in the test directory
    void (*prepare)();       // the state it writes
    bool (*write)();         // true when it reports success
    void (*after_failure)(); // further checks after a failed attempt (or null)
};

// clang-format off
const Writer kWriters[] = {
    {"tape_flush", "game.k7", prepare_tape, flush_tape, tape_kept},
    {"tape_unload", "game.k7", prepare_tape, unload_tape, tape_kept},
    {"snapshot_save", "state.mrx", prepare_machine, save_snapshot, nullptr},
    {"snapshot_save_as", "state.mrx", prepare_machine, save_snapshot_as, nullptr},
    {"screenshot_write", "picture.bmp", prepare_screen, save_screenshot, nullptr},
    {"settings_save", "tarvik.ini", prepare_machine, save_settings, nullptr},
    {"keymap_save", "tarvik.key", prepare_keys, save_keys, nullptr},
};
// clang-format on

class WriteFaults : public ::testing::TestWithParam<Writer> {
protected:
    std::string previous_dir;

    void SetUp() override
    {
        char name[] = "/tmp/tarvik-faults-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        start_dir = dir + "/";
        previous_dir = std::filesystem::current_path().string();
        std::filesystem::current_path(dir); // the key file lives in the current directory
        front_end = &kSilentFrontEnd;
    }

    void TearDown() override
    {
        fault::disarm();
        forget_tape();
        std::filesystem::current_path(previous_dir);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

TEST_P(WriteFaults, EveryStepFailsCleanlyAndTheNextAttemptSucceeds)
{
    const Writer& w = GetParam();
    const std::string target = in_dir(w.file);
    const std::vector<uint8_t> old_content = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 0xFF};

    // What an undisturbed write produces, and the steps it takes.
    ASSERT_TRUE(write_file(target, old_content));
    w.prepare();
    fault::arm(1 << 30);
    ASSERT_TRUE(w.write());
    fault::disarm();
    const std::vector<uint8_t> expected = read_file(target);
    const std::vector<std::string> steps = fault::steps;
    ASSERT_GT(expected.size(), old_content.size());
    for (const char* kind : {"create", "write", "close", "rename"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), kind), steps.end())
            << w.name << " never does: " << kind;

    for (int n = 1;; n++) {
        SCOPED_TRACE(std::string(w.name) + ": failing step " + std::to_string(n));
        ASSERT_TRUE(write_file(target, old_content));
        w.prepare();
        fault::arm(n);
        const bool written = w.write();
        fault::disarm();
        if (!fault::injected) {
            // Past the last step: nothing failed.
            EXPECT_TRUE(written);
            EXPECT_EQ(read_file(target), expected);
            EXPECT_EQ(n, int(steps.size()) + 1);
            break;
        }
        const std::string step = fault::steps[size_t(n) - 1];
        EXPECT_FALSE(written) << "a failed " << step << " was not reported";
        EXPECT_EQ(read_file(target), old_content)
            << "the old file was changed by a failed " << step;
        EXPECT_EQ(entries(), std::vector<std::string>{w.file})
            << "left behind after a failed " << step;
        if (w.after_failure != nullptr)
            w.after_failure();

        // Without the fault the same write goes through.
        EXPECT_TRUE(w.write());
        EXPECT_EQ(read_file(target), expected);
        EXPECT_EQ(entries(), std::vector<std::string>{w.file});
        ASSERT_LT(n, 64) << "more steps than any writer takes";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteFaults, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& p) {
                             return std::string(p.param.name);
                         });

// A process killed at any step of a write-back leaves the old file or the new one, and no
// temporary file beside it.
TEST_F(WriteFaults, AKillAtAnyStepLeavesNoTemporaryFile)
{
    const std::string target = in_dir("game.k7");
    const std::vector<uint8_t> old_content = {'o', 'l', 'd'};
    ASSERT_TRUE(write_file(target, old_content));
    prepare_tape();
    fault::arm(1 << 30);
    ASSERT_TRUE(tape_flush(vg5000));
    fault::disarm();
    const std::vector<uint8_t> expected = read_file(target);
    const std::vector<std::string> steps = fault::steps;

    for (int n = 1; n <= int(steps.size()); n++) {
        const std::string step = steps[size_t(n) - 1];
        SCOPED_TRACE("killed at step " + std::to_string(n) + ", " + step);
        ASSERT_TRUE(write_file(target, old_content));
        prepare_tape();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fault::arm(n);
            fault::kill_instead = true;
            tape_flush(vg5000);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::vector<uint8_t> now = read_file(target);
        EXPECT_TRUE(now == old_content || now == expected);
        // Only in the instant between naming the complete file and renaming it may a name be
        // left; the next write removes it once it is a minute old (its process is gone).
        const std::string left = "game.k7.tarvik-" + std::to_string(child) + "-";
        std::vector<std::string> names = entries();
        if (names.size() == 2 && names[1].rfind(left, 0) == 0 &&
            (step == "close" || step == "rename")) {
            const struct timespec old_times[2] = {{std::time(nullptr) - 120, 0},
                                                  {std::time(nullptr) - 120, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, in_dir(names[1].c_str()).c_str(), old_times, 0), 0);
            prepare_tape();
            EXPECT_TRUE(tape_flush(vg5000));
            names = entries();
        }
        EXPECT_EQ(names, std::vector<std::string>{"game.k7"});
    }
}

// F12's numbered screenshot has no old file: a failure leaves no file and tells the user
// (Msg::file_write_error with the name, under "Screenshot error"); the next F12 writes
// tarvik01.png.
TEST_F(WriteFaults, QuickScreenshotFailureIsToldAndLeavesNoFile)
{
    prepare_screen();
    for (int n = 1;; n++) {
        SCOPED_TRACE("failing step " + std::to_string(n));
        fault::arm(n);
        const FileBox box = screenshot_quick_save(vg5000);
        fault::disarm();
        if (!fault::injected) {
            EXPECT_EQ(box.title, Msg::screenshot_saved);
            break;
        }
        EXPECT_EQ(box.title, Msg::screenshot_error);
        EXPECT_EQ(box.text, Msg::file_write_error);
        EXPECT_EQ(box.detail, in_dir("tarvik01.png"));
        EXPECT_TRUE(entries().empty());
        ASSERT_LT(n, 64);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"tarvik01.png"});
}

// The printer on a full disk: each step of an append made to fail loses that line, whole (the
// file keeps what it had), says so once, and the next line is written.
TEST_F(WriteFaults, APrinterFailureIsSaidOnceAndLeavesWholeLines)
{
    static std::vector<std::string> said;
    said.clear();
    static FrontEnd saying = kSilentFrontEnd;
    saying.post_notice = [](void*, MsgWith m, const char* detail) {
        said.push_back(message_with(m, detail));
    };
    front_end = &saying;
    text_language = 1;
    const std::string target = in_dir(kPrinterFileName);
    const std::vector<uint8_t> old_content = {'o', 'l', 'd', 0x0D};
    const std::vector<uint8_t> line = {'H', 'E', 'L', 'L', 'O', 0x0D};
    for (int n = 1;; n++) {
        SCOPED_TRACE("failing step " + std::to_string(n));
        write_file(target, old_content);
        said.clear();
        fault::arm(n);
        for (uint8_t c : line)
            printer_write_byte(printer_port, *vg5000.front_end, c);
        for (uint8_t c : line) // a second line while the disk is still full
            printer_write_byte(printer_port, *vg5000.front_end, c);
        fault::disarm();
        if (!fault::injected) {
            EXPECT_TRUE(said.empty());
            break;
        }
        const std::string step = fault::steps[size_t(n) - 1];
        ASSERT_FALSE(said.empty()) << "a failed " << step << " was not said";
        EXPECT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind("The printer could not write: " + target + ": ", 0), 0u) << said[0];
        const std::vector<uint8_t> now = read_file(target);
        // Each line is in the file whole or not at all.
        EXPECT_TRUE(now.size() == 4 || now.size() == 10 || now.size() == 16) << now.size();
        EXPECT_TRUE(std::equal(old_content.begin(), old_content.end(), now.begin()));
        for (uint8_t c : line)
            printer_write_byte(printer_port, *vg5000.front_end, c);
        std::vector<uint8_t> expected = now;
        expected.insert(expected.end(), line.begin(), line.end());
        EXPECT_EQ(read_file(target), expected) << "the next line was not written";
        ASSERT_LT(n, 64);
    }
    EXPECT_TRUE(printer_lost(printer_port));
}

} // namespace
