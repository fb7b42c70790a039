/*
 * Builds the paths of numbered files and finds the first free one by trying each number from 1
 * upwards on the file system.
 */
#include "media/numbered_name.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

#include "media/user_folders.h"

std::string numbered_path(int n, const char* extension)
{
    char number[16];
    std::snprintf(number, sizeof number, "tarvik%02i", n);
    // Screenshots go with the user's pictures, snapshots with the program's data.
    const std::string name = std::string(number) + extension;
    const std::string kind = extension;
    return kind == ".png" || kind == ".bmp" ? pictures_file(name.c_str()) : data_file(name.c_str());
}

std::string numbered_name(const char* extension, int last)
{
    for (int n = 1; n <= last; n++) {
        std::string name = numbered_path(n, extension);
        struct stat st {};
        // lstat does not follow links, so a dangling symbolic link counts as taken, and so does a
        // name that fails with another error.
        if (lstat(name.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
            return name;
    }
    return {};
}
