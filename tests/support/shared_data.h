// Access to the shared test data (ROM image, conformance data, sample tape) that lives outside
// the repository, at the path the build was configured with (TARVIK_SHARED_DIR).
//
//   std::string rom = shared_path("roms/vg5k11.bin");
//   TARVIK_REQUIRE_SHARED(rom);   // skips the test here, fails it in CI, when the file is missing
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

inline std::string shared_path(const std::string& relative)
{
    return std::string(TARVIK_SHARED_DIR) + "/" + relative;
}

inline bool shared_file_exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when running under CI (CI=true), where missing shared data is a failure, not a skip.
inline bool running_in_ci()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 &&
           std::strcmp(ci, "false") != 0;
}

// A failed test keeps its folder (captures, files) only when TARVIK_KEEP_TEST_DIRS is set, so
// that a run leaves nothing behind in the temporary directory unless someone asked to look.
inline bool keep_failed_test_dirs()
{
    const char* keep = std::getenv("TARVIK_KEEP_TEST_DIRS");
    return keep != nullptr && *keep != '\0' && std::strcmp(keep, "0") != 0;
}

#define TARVIK_REQUIRE_SHARED(path)                                                                \
    do {                                                                                           \
        if (!shared_file_exists(path)) {                                                           \
            if (running_in_ci())                                                                   \
                FAIL() << "shared data missing in CI: " << (path);                                 \
            else                                                                                   \
                GTEST_SKIP() << "shared data missing, test skipped: " << (path);                   \
        }                                                                                          \
    } while (0)
