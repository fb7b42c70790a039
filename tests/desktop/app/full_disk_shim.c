/* A full disk for one folder, for the programs a test starts where no small file system can be
 * mounted: loaded with LD_PRELOAD, it makes every write to a file under $TARVIK_FULL_DIR fail
 * with ENOSPC, as a full file system does, and forwards every other write.
 *
 *   LD_PRELOAD=libfull_disk_shim.so TARVIK_FULL_DIR=/tmp/x/full tarvik s.mrx
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* True when the file open as `fd` lies under $TARVIK_FULL_DIR. */
static int in_full_dir(int fd)
{
    const char* dir = getenv("TARVIK_FULL_DIR");
    char link[64], target[4096];
    if (dir == NULL || *dir == '\0')
        return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return strncmp(target, dir, strlen(dir)) == 0;
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    static ssize_t (*real)(int, const void*, size_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (size > 0 && in_full_dir(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, bytes, size);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at)
{
    static ssize_t (*real)(int, const void*, size_t, off_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    if (size > 0 && in_full_dir(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, bytes, size, at);
}

ssize_t writev(int fd, const struct iovec* pieces, int count)
{
    static ssize_t (*real)(int, const struct iovec*, int) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
    if (count > 0 && in_full_dir(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, pieces, count);
}
