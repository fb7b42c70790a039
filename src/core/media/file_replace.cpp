#include "media/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/file_journal.h"

namespace {

// Attempts at finding an unused temporary name before giving up.
constexpr int kTempNameTries = 100;
// Symbolic links followed from the given path before it counts as a loop.
constexpr int kMaxLinks = 40;
// A named temporary file of a dead process is removed only once it has not changed for this
// long, in case its process lives in another process name space (a shared directory).
constexpr time_t kStaleAfterSeconds = 60;
// The part of a temporary name after the target's name: ".tarvik-<pid>-<serial>.tmp".
constexpr const char* kTempMark = ".tarvik-";
constexpr const char* kTempEnd = ".tmp";

// The file the content really goes to: the end of the chain of symbolic links from `path`
// (a link's relative target counts from the link's directory). The end may not exist yet.
// False for a loop or a link that cannot be read.
bool resolve_target(const char* path, std::string& target)
{
    target = path;
    for (int links = 0; links <= kMaxLinks; links++) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
        if (n < 0)
            return false;
        link[n] = '\0';
        if (link[0] == '/') {
            target = link;
        } else {
            const size_t slash = target.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
    errno = ELOOP;
    return false;
}

std::string directory_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// May this user write the existing file? A file without any write bit counts as read-only
// for everyone, the super-user included: someone made it so on purpose.
bool may_write(const std::string& path, const struct stat& st)
{
    if ((st.st_mode & 0222) == 0)
        return false;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool write_all(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool write_pieces(int fd, const FilePiece* pieces, int count)
{
    bool ok = true;
    for (int i = 0; ok && i < count; i++)
        ok = write_all(fd, static_cast<const unsigned char*>(pieces[i].bytes), pieces[i].size);
    return ok;
}

size_t total_size(const FilePiece* pieces, int count)
{
    size_t size = 0;
    for (int i = 0; i < count; i++)
        size += pieces[i].size;
    return size;
}

// The process id in a temporary name made for `target_name`, or 0 when `entry` is not one.
long temp_owner(const char* entry, const std::string& target_name)
{
    const size_t mark = std::strlen(kTempMark);
    if (std::strncmp(entry, target_name.c_str(), target_name.size()) != 0 ||
        std::strncmp(entry + target_name.size(), kTempMark, mark) != 0)
        return 0;
    const char* p = entry + target_name.size() + mark;
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0)
        return 0;
    const char* serial = end + 1;
    std::strtoul(serial, &end, 10);
    if (end == serial || std::strcmp(end, kTempEnd) != 0)
        return 0;
    return pid;
}

// Removes the temporary files left beside the target by processes that no longer run (a kill
// during an earlier write where the file system has no unnamed files).
void remove_stale_temporaries(const std::string& dir, const std::string& target_name)
{
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    const time_t now = std::time(nullptr);
    while (const dirent* e = readdir(d)) {
        const long pid = temp_owner(e->d_name, target_name);
        if (pid == 0 || pid == static_cast<long>(getpid()))
            continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // alive, or not ours to judge
        const std::string path = dir + "/" + e->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleAfterSeconds)
            unlink(path.c_str());
    }
    closedir(d);
}

std::string temp_name(const std::string& target)
{
    // Per process: the names of two machines' temporary files must differ too.
    static std::atomic<unsigned> serial = 0;
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%s%ld-%u%s", kTempMark, static_cast<long>(getpid()),
                  serial++, kTempEnd);
    return target + suffix;
}

// Rewrites the existing file `target` itself (its inode, so every hard link sees it). The new
// content goes to a journal first (media/file_journal.h), so that a kill in the middle leaves
// a file the next reader completes. The old bytes are read too and written back should the new
// ones fail half way; the room for a longer content is reserved before the first byte changes.
// pwrite does the restoring: it only goes over blocks the file already had.
bool write_in_place(const std::string& target, const FilePiece* pieces, int count)
{
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    std::vector<unsigned char> old;
    FileJournal journal;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        errno = EINVAL;
    ok = ok && file_journal_begin(target, st, pieces, count, journal);
    if (ok) {
        old.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (ok && got < old.size()) {
            const ssize_t n =
                pread(fd, old.data() + got, old.size() - got, static_cast<off_t>(got));
            ok = n > 0 || (n < 0 && errno == EINTR);
            if (n > 0)
                got += static_cast<size_t>(n);
        }
    }
    const size_t size = total_size(pieces, count);
    if (ok && size > old.size()) {
        const int e = posix_fallocate(fd, 0, static_cast<off_t>(size));
        ok = e == 0 || e == EOPNOTSUPP || e == EINVAL;
        if (!ok)
            errno = e;
    }
    if (!ok) {
        const int e = errno;
        file_journal_end(journal);
        close(fd);
        errno = e;
        return false;
    }
    bool written = lseek(fd, 0, SEEK_SET) == 0 && write_pieces(fd, pieces, count) &&
                   ftruncate(fd, static_cast<off_t>(size)) == 0 && fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (!written) {
        size_t put = 0;
        while (put < old.size()) {
            const ssize_t n =
                pwrite(fd, old.data() + put, old.size() - put, static_cast<off_t>(put));
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0)
                put += static_cast<size_t>(n);
        }
        if (ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            fdatasync(fd);
    }
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // Done, or the old bytes are back: the journal has served either way.
    file_journal_end(journal);
    errno = error;
    return written;
}

// Opens a new file in `dir` for the content: unnamed where the file system allows (`temp`
// stays empty), else under a fresh name beside `target` (in `temp`). -1 on failure, errno set.
int open_temporary(const std::string& dir, const std::string& target, std::string& temp)
{
    temp.clear();
#ifdef O_TMPFILE
    static const bool proc_fd = access("/proc/self/fd", X_OK) == 0; // linkat needs it
    if (proc_fd) {
        const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
#endif
    for (int attempt = 0; attempt < kTempNameTries; attempt++) {
        temp = temp_name(target);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the complete unnamed file `fd` a fresh name beside `target` (in `temp`).
bool name_temporary(int fd, const std::string& target, std::string& temp)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < kTempNameTries; attempt++) {
        temp = temp_name(target);
        if (linkat(AT_FDCWD, proc, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temp.clear();
    return false;
}

} // namespace

FileReplaced file_replace_result(const char* path, const FilePiece* pieces, int count)
{
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return FileReplaced::failed;
    }
    std::string target;
    if (!resolve_target(path, target))
        return FileReplaced::failed;
    const std::string dir = directory_of(target);

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return FileReplaced::failed;
    }
    if (exists && !may_write(target, old)) {
        errno = EACCES;
        return FileReplaced::read_only;
    }
    remove_stale_temporaries(dir, name_of(target));

    // Several names share the file: only writing the file itself keeps them all.
    if (exists && old.st_nlink > 1)
        return write_in_place(target, pieces, count) ? FileReplaced::replaced
                                                     : FileReplaced::failed;

    std::string temp;
    const int fd = open_temporary(dir, target, temp);
    if (fd < 0) {
        // A directory this user may not add to: the writable file itself is rewritten.
        if (exists && (errno == EACCES || errno == EPERM))
            return write_in_place(target, pieces, count) ? FileReplaced::in_place
                                                         : FileReplaced::failed;
        return FileReplaced::failed;
    }

    bool ok = true;
    if (exists) {
        // The owner first (changing it may clear set-id bits), then the permission bits. Only
        // the super-user may give a file to another user; the group is kept where allowed.
        if (fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && write_pieces(fd, pieces, count);
    ok = ok && fsync(fd) == 0;
    if (ok && temp.empty())
        ok = name_temporary(fd, target, temp);
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        if (!temp.empty())
            unlink(temp.c_str());
        errno = error;
        return FileReplaced::failed;
    }
    // The new name on disk as well.
    const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
    return FileReplaced::replaced;
}

bool file_replace(const char* path, const FilePiece* pieces, int count)
{
    const FileReplaced r = file_replace_result(path, pieces, count);
    return r == FileReplaced::replaced || r == FileReplaced::in_place;
}

bool file_may_write(const char* path)
{
    std::string target;
    if (path == nullptr || *path == '\0' || !resolve_target(path, target))
        return false;
    struct stat st {};
    if (stat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    return may_write(target, st);
}
