// Reading a file whole before anything is made of it: a regular file of at most a given size,
// read to its end (a file that changed length while it was read counts as cut).
//
// Functions: file_read_whole.
//
//   std::vector<uint8_t> bytes;
//   if (file_read_whole("game.tvs", int64_t(256) << 20, bytes) == FileRead::read) ...
#pragma once

#include <cstdint>
#include <vector>

enum class FileRead {
    read,       // `bytes` holds the whole file
    unreadable, // missing, not a regular file, larger than the limit, or not readable
    cut,        // its length changed while it was read
};

// Reads the file at `path` whole into `bytes`.
FileRead file_read_whole(const char* path, int64_t limit, std::vector<uint8_t>& bytes);
