// Reading a file whole.
#include "media/file_read.h"

#include <sys/stat.h>

#include <cstdio>

FileRead file_read_whole(const char* path, int64_t limit, std::vector<uint8_t>& bytes)
{
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return FileRead::unreadable;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return FileRead::unreadable;
    // Every unreadable return comes before this, leaving the caller's bytes untouched; after a
    // short read the tail stays zero.
    bytes.assign(size_t(st.st_size), 0);
    // With 10 bytes expected, a file now 8 long fails the count and one now 12 long fails the end
    // check; an empty file passes both.
    const bool whole =
        std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    return whole ? FileRead::read : FileRead::cut;
}
