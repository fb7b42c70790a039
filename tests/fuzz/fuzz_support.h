// Helpers shared by the fuzz targets: a private scratch directory made the current directory
// (the core reads tarvik.key from there and the targets write their inputs there), whole-file
// reading and writing, a check that stops the run with a message when a property fails, and
// the input of the targets that read a file ending in its digest (fuzz_file_input).
//
//   const std::string& dir = fuzz_scratch_dir();          // once, from LLVMFuzzerInitialize
//   fuzz_write_file(dir + "/input", data, size);
//   FUZZ_CHECK(tape.position <= tape.length + 1);          // prints and aborts when false
//   FUZZ_CHECK(fuzz_same_bytes(tape.data, expected.data(), expected.size()));
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "media/digest.h"
#include "support/scratch_dir.h"

// Aborts (libFuzzer then saves the input as a crash) when `cond` is false.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A directory of this process under the temporary directory (/dev/shm unless TMPDIR is set),
// created on first use, made the current directory and removed at exit. Its name holds the process
// id, so parallel runs never share one.
inline const std::string& fuzz_scratch_dir()
{
    static std::string dir;
    if (dir.empty()) {
        // A memory file system where there is one: the targets write and sync files at
        // every input.
        const char* tmp = std::getenv("TMPDIR");
        std::error_code ec;
        const char* base = tmp != nullptr && *tmp != '\0'                  ? tmp
                           : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                           : "/tmp";
        std::string pattern =
            std::string(base) + "/tarvik-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
            std::perror("tarvik fuzz: scratch directory");
            std::abort();
        }
        dir = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    }
    return dir;
}

// memcmp that also takes the null pointers of empty buffers.
inline bool fuzz_same_bytes(const void* a, const void* b, size_t size)
{
    return size == 0 || std::memcmp(a, b, size) == 0;
}

inline void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) ||
        std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// The file a target of a format that ends in its 8-byte digest reads: an input whose first byte
// is even, whole (foreign, cut, torn bytes); otherwise its bytes as (offset, value) triples laid
// over `valid`, whose digest is then made right again, so that the reader's own checks meet
// wrong values rather than only the digest.
inline std::vector<uint8_t> fuzz_file_input(const uint8_t* data, size_t size,
                                            const std::vector<uint8_t>& valid)
{
    if (size > 0 && (data[0] & 1) == 0)
        return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> file = valid;
    for (size_t i = 1; i + 2 < size; i += 3) {
        const size_t at =
            (size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) * 7 % file.size();
        file[at] = data[i + 2] ^ data[i];
    }
    if (file.size() >= 8) {
        const uint64_t d = digest_bytes(file.data(), file.size() - 8);
        for (int i = 0; i < 8; i++)
            file[file.size() - 8 + i] = static_cast<uint8_t>(d >> (8 * i));
    }
    return file;
}
