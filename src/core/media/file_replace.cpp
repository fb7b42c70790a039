#include "media/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Attempts at finding an unused temporary name before giving up.
constexpr int kTempNameTries = 100;

// The file the content really goes to: the target of a symbolic link, else `path` itself.
std::string resolve_target(const char* path)
{
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) != nullptr)
            return resolved;
    }
    return path;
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

} // namespace

bool file_replace(const char* path, const FilePiece* pieces, int count)
{
    if (path == nullptr || *path == '\0')
        return false;
    const std::string target = resolve_target(path);

    // An unused name beside the target; O_EXCL never reuses an existing file.
    static unsigned serial = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameTries && fd < 0; attempt++) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tarvik-%ld-%u.tmp", static_cast<long>(getpid()), serial++);
        temp = target + suffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = true;
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    for (int i = 0; ok && i < count; i++)
        ok = write_all(fd, static_cast<const unsigned char*>(pieces[i].bytes), pieces[i].size);
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}
