// A fresh directory under the system temporary directory for one test, made the current
// directory while the test runs and removed with everything in it afterwards; and the tests'
// one way of writing a file whole and reading it back (read_file, read_text, write_file).
//
//   ScratchDir dir;                       // cwd is now dir.path
//   write_file(dir.path + "/tarvik.key", bytes);
//   EXPECT_EQ(read_file("tarvik.key"), bytes);
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

struct ScratchDir {
    std::string path;     // the directory, no trailing separator
    std::string previous; // current directory before, restored at the end

    ScratchDir()
    {
        previous = std::filesystem::current_path().string();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvik-input-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~ScratchDir()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Writes `bytes` as the whole file at `path`; false when it cannot be written.
inline bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The whole file at `path`; empty when it cannot be read.
inline std::vector<uint8_t> read_file(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// The same as text (any bytes, as they are).
inline std::string read_text(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}
