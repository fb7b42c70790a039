// Appending bytes to a file, checked as every write of the program is: only a regular file is
// written (created when missing) — a directory, a device or a FIFO is refused without waiting
// for a reader — every write and the close are checked, and an append that fails half way is
// taken back, so that the file holds whole appends only (a file made by an append that
// failed is removed). On failure errno says why.
//
// Functions: file_append.
//
//   if (!file_append(data_file("tarvik-printer.txt").c_str(), line.data(), line.size()))
//       tell(std::strerror(errno));
#pragma once

#include <cstddef>

// Appends `size` bytes to `path`. True when all of them are in the file.
bool file_append(const char* path, const void* bytes, size_t size);
