#include "media/file_journal.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "machine/front_end.h"
#include "media/byte_order.h"
#include "media/digest.h"
#include "media/user_folders.h"

namespace {

// The journal: kJournalMagic, then little-endian fields — device (8 bytes), inode (8), size
// of the new content (8), its digest (8), length of the file's path (4) — the path, the
// content, and the digest of every byte before it (8), which makes it complete.
constexpr char kJournalMagic[8] = {'T', 'V', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr size_t kOffDevice = 8;
constexpr size_t kOffInode = 16;
constexpr size_t kOffSize = 24;
constexpr size_t kOffDigest = 32;
constexpr size_t kOffPathLength = 40;
constexpr size_t kHeadSize = 44;
constexpr size_t kTailSize = 8;
// Journal names: beside the file, ".NAME" + kBesideEnd; in the data folder, kDataPrefix +
// "DEV-INO".
constexpr const char* kBesideEnd = ".tarvik-journal";
constexpr const char* kDataPrefix = "tarvik-journal-";

std::string beside_name(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return dir + "." + name + kBesideEnd;
}

std::string data_name(const struct stat& st)
{
    const std::string name = std::string(kDataPrefix) +
                             std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
                             std::to_string(static_cast<unsigned long long>(st.st_ino));
    return data_file(name.c_str());
}

bool write_all(int fd, const void* bytes, size_t size, off_t at)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::vector<uint8_t>& bytes)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return true;
}

void sync_directory_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Creates, locks, fills and syncs the journal `name`. -1 with errno set on failure (nothing
// left).
int write_journal(const std::string& name, const std::vector<uint8_t>& head,
                  const FilePiece* pieces, int count, uint64_t tail)
{
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    bool ok = flock(fd, LOCK_EX) == 0;
    off_t at = 0;
    ok = ok && write_all(fd, head.data(), head.size(), at);
    at += off_t(head.size());
    for (int i = 0; ok && i < count; i++) {
        ok = write_all(fd, pieces[i].bytes, pieces[i].size, at);
        at += off_t(pieces[i].size);
    }
    uint8_t end[kTailSize];
    put_le64(end, tail);
    ok = ok && write_all(fd, end, sizeof end, at) && fsync(fd) == 0;
    // Still the file of that name (a recovery in another process may have removed a journal
    // it found unlocked in the instant before the lock).
    struct stat by_fd {
    }, by_name{};
    ok = ok && fstat(fd, &by_fd) == 0 && lstat(name.c_str(), &by_name) == 0 &&
         by_fd.st_ino == by_name.st_ino && by_fd.st_dev == by_name.st_dev;
    if (!ok) {
        const int e = errno;
        unlink(name.c_str());
        close(fd);
        errno = e;
        return -1;
    }
    sync_directory_of(name);
    return fd;
}

// A journal read whole and checked.
struct JournalContent {
    bool complete = false;            // every field and the closing digest are right
    uint64_t device = 0;              // of the file it was written for
    uint64_t inode = 0;               // of the file it was written for
    std::string target;               // that file's path when it was written
    const uint8_t* content = nullptr; // the new content (in `bytes`)
    size_t size = 0;                  // its size
    uint64_t digest = 0;              // its digest
    std::vector<uint8_t> bytes;       // the whole journal
};

void parse_journal(JournalContent& j)
{
    const std::vector<uint8_t>& b = j.bytes;
    if (b.size() < kHeadSize + kTailSize || std::memcmp(b.data(), kJournalMagic, 8) != 0)
        return;
    const uint64_t path_length = get_le32(b.data() + kOffPathLength);
    const uint64_t size = get_le64(b.data() + kOffSize);
    if (path_length < PATH_MAX && kHeadSize + path_length <= b.size())
        j.target.assign(reinterpret_cast<const char*>(b.data() + kHeadSize), path_length);
    if (path_length > PATH_MAX || size > b.size() ||
        kHeadSize + path_length + size + kTailSize != b.size())
        return;
    const size_t end = b.size() - kTailSize;
    if (digest_bytes(b.data(), end) != get_le64(b.data() + end))
        return;
    j.device = get_le64(b.data() + kOffDevice);
    j.inode = get_le64(b.data() + kOffInode);
    j.content = b.data() + kHeadSize + path_length;
    j.size = size;
    j.digest = get_le64(b.data() + kOffDigest);
    j.complete = digest_bytes(j.content, j.size) == j.digest;
}

// Does the file open on `fd` hold exactly `size` bytes of digest `digest`?
bool holds(int fd, size_t size, uint64_t digest)
{
    std::vector<uint8_t> now;
    return read_all(fd, now) && now.size() == size && digest_bytes(now.data(), size) == digest;
}

// Gives the file `target` the journal's content. False when it could not.
bool replay(const std::string& target, const JournalContent& j)
{
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool ok = holds(fd, j.size, j.digest) || (write_all(fd, j.content, j.size, 0) &&
                                              ftruncate(fd, off_t(j.size)) == 0 && fsync(fd) == 0);
    ok = close(fd) == 0 && ok;
    return ok;
}

// Deals with the journal `name` for the file `target` (stat `st`).
JournalRecovery recover_from(const std::string& name, const std::string& target,
                             const struct stat& st)
{
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return JournalRecovery::none;
    // A rewrite in progress holds the lock: its journal is not ours to judge.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return JournalRecovery::none;
    }
    JournalContent j;
    struct stat js {};
    if (fstat(fd, &js) != 0 || !S_ISREG(js.st_mode) || !read_all(fd, j.bytes)) {
        close(fd);
        return JournalRecovery::none;
    }
    parse_journal(j);
    JournalRecovery result = JournalRecovery::discarded;
    if (j.complete && j.device == uint64_t(st.st_dev) && j.inode == uint64_t(st.st_ino))
        result = replay(target, j) ? JournalRecovery::completed : JournalRecovery::failed;
    if (result != JournalRecovery::failed) {
        unlink(name.c_str());
        sync_directory_of(name);
    }
    close(fd);
    return result;
}

} // namespace

bool file_journal_begin(const std::string& target, const struct stat& st, const FilePiece* pieces,
                        int count, FileJournal& journal)
{
    size_t size = 0;
    uint64_t digest = kDigestStart;
    for (int i = 0; i < count; i++) {
        size += pieces[i].size;
        digest = digest_bytes(pieces[i].bytes, pieces[i].size, digest);
    }
    std::vector<uint8_t> head(kHeadSize + target.size());
    std::memcpy(head.data(), kJournalMagic, 8);
    put_le64(head.data() + kOffDevice, uint64_t(st.st_dev));
    put_le64(head.data() + kOffInode, uint64_t(st.st_ino));
    put_le64(head.data() + kOffSize, size);
    put_le64(head.data() + kOffDigest, digest);
    put_le32(head.data() + kOffPathLength, static_cast<uint32_t>(target.size()));
    std::memcpy(head.data() + kHeadSize, target.data(), target.size());
    uint64_t tail = digest_bytes(head.data(), head.size());
    for (int i = 0; i < count; i++)
        tail = digest_bytes(pieces[i].bytes, pieces[i].size, tail);

    journal = FileJournal{};
    // A journal left by an earlier cut rewrite goes first, replayed or removed (in the middle
    // of a write, with nothing said: the new content replaces it anyway).
    file_journal_recover(kSilentFrontEnd, target.c_str());
    std::string name = beside_name(target);
    int fd = write_journal(name, head, pieces, count, tail);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // The file's folder takes no new file: the data folder keeps the journal.
        name = data_name(st);
        fd = write_journal(name, head, pieces, count, tail);
    }
    if (fd < 0)
        return false;
    journal.fd = fd;
    journal.path = name;
    return true;
}

void file_journal_end(FileJournal& journal)
{
    if (journal.fd < 0)
        return;
    unlink(journal.path.c_str());
    sync_directory_of(journal.path);
    close(journal.fd);
    journal = FileJournal{};
}

JournalRecovery file_journal_recover(const FrontEnd& front_end, const char* path)
{
    if (path == nullptr || *path == '\0')
        return JournalRecovery::none;
    char resolved[PATH_MAX];
    struct stat st {};
    if (realpath(path, resolved) == nullptr || stat(resolved, &st) != 0 || !S_ISREG(st.st_mode))
        return JournalRecovery::none;
    const std::string target = resolved;
    JournalRecovery result = JournalRecovery::none;
    for (const std::string& name : {beside_name(target), data_name(st)}) {
        const JournalRecovery r = recover_from(name, target, st);
        if (r == JournalRecovery::completed || r == JournalRecovery::failed)
            result = r;
        else if (result == JournalRecovery::none)
            result = r;
    }
    if (result == JournalRecovery::completed)
        front_end_post_notice(front_end, MsgWith::file_journal_completed, target.c_str());
    else if (result == JournalRecovery::failed)
        front_end_post_notice(front_end, MsgWith::file_journal_failed, target.c_str());
    return result;
}

int file_journal_recover_all(const FrontEnd& front_end)
{
    std::string folder = data_file("");
    if (folder.empty())
        folder = ".";
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return 0;
    std::vector<std::string> targets;
    const size_t prefix = std::strlen(kDataPrefix);
    while (const dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, kDataPrefix, prefix) != 0)
            continue;
        const std::string name = data_file(e->d_name);
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        JournalContent j;
        if (read_all(fd, j.bytes))
            parse_journal(j);
        close(fd);
        // Judged under the lock by the recovery of its file (an incomplete one whose path
        // cannot be read waits for its file to be read).
        if (!j.target.empty())
            targets.push_back(j.target);
    }
    closedir(d);
    int completed = 0;
    for (const std::string& target : targets)
        if (file_journal_recover(front_end, target.c_str()) == JournalRecovery::completed)
            completed++;
    return completed;
}
