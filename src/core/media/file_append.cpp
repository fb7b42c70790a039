#include "media/file_append.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool file_append(const char* path, const void* bytes, size_t size)
{
    // Not blocking: a FIFO without a reader fails at once instead of waiting for one. A file
    // made here is removed again when nothing could be written to it.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool made = false;
    int fd = open(path, kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path, kFlags | O_CREAT | O_EXCL, 0666);
        made = fd >= 0;
    }
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    size_t left = size;
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (n == 0)
            errno = ENOSPC;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    int error = ok ? 0 : errno;
    if (!ok)
        (void)!ftruncate(fd, st.st_size); // no part of this append stays
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok && made)
        unlink(path);
    errno = error;
    return ok;
}
