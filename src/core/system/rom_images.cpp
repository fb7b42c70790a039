// Loading the BASIC ROM images and the character ROM image from files, each checked against
// its size and MD5 digest.
#include "system/rom_images.h"

#include <md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ef9345/chargen.h"
#include "machine/machine.h"
#include "media/start_dir.h"

#ifndef TARVIK_DATADIR
#define TARVIK_DATADIR "/usr/local/share/tarvik"
#endif

const char* const kRomNames[2] = {"Basic 1.0", "Basic 1.1"};
const char* const kRomFiles[2] = {"vg5k10.bin", "vg5k11.bin"};
const char* const kRomDigests[2] = {"cd7257a7a7076c78b91da416fe78122a",
                                    "3ae782f831cd4501215c70c8aaa5fea2"};
const char* const kCharsetFile = "charset.rom";
const char* const kCharsetDigest = "83128248f5c21eabf98df99f04761206";

namespace {

std::string join_path(const std::string& dir, const std::string& name)
{
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string current_dir()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

std::string executable_dir()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.parent_path().string();
}

// Tries one file of `size` bytes and MD5 digest `digest`: on success its bytes are in `out`
// and the result is empty; otherwise the result says what is wrong with it ("" + missing =
// not there at all).
std::string try_image(const std::string& path, int size, const char* digest_wanted, uint8_t* out,
                      bool& missing)
{
    missing = false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // Only a name that leads nowhere is missing; a loop of links or a folder that may not
        // be searched is told as it is.
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
            return "missing";
        }
        return path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode))
        return path + ": not a regular file";
    if (st.st_size != size)
        return path + ": " + std::to_string(static_cast<long long>(st.st_size)) +
               " bytes instead of " + std::to_string(size);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return path + ": cannot be opened (" + std::strerror(errno) + ")";
    // One byte more than expected, to notice a file that grew since stat.
    static uint8_t buffer[kRomSize + 1];
    static_assert(kChargenSize <= kRomSize);
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(size) + 1, f);
    std::fclose(f);
    if (got != static_cast<size_t>(size))
        return path + ": " + std::to_string(got) + " bytes read instead of " +
               std::to_string(size);
    char digest[MD5_DIGEST_STRING_LENGTH];
    MD5Data(buffer, static_cast<size_t>(size), digest);
    if (std::strcmp(digest, digest_wanted) != 0)
        return path + ": MD5 digest " + digest + " instead of " + digest_wanted +
               " (another or a damaged image)";
    std::memcpy(out, buffer, static_cast<size_t>(size));
    return std::string();
}

// The character ROM: the first file that passes the checks becomes the character generator's
// image; files that fail are named in the result (empty when none failed).
std::string load_charset(const std::vector<std::string>& dirs, bool& loaded)
{
    static uint8_t image[kChargenSize];
    std::string problems;
    loaded = false;
    for (const std::string& dir : dirs) {
        bool missing = false;
        const std::string problem =
            try_image(join_path(dir, kCharsetFile), kChargenSize, kCharsetDigest, image, missing);
        if (problem.empty()) {
            loaded = true;
            break;
        }
        if (!missing)
            problems += "  " + problem + "\n";
    }
    ef9345_set_chargen(loaded ? image : nullptr);
    if (problems.empty())
        return problems;
    return std::string("Character ROM image ") + kCharsetFile + " ignored (expected " +
           std::to_string(kChargenSize) + " bytes with MD5 digest " + kCharsetDigest + "):\n" +
           problems + (loaded ? "  a good copy found further on is in use.\n" : "  the built-in font is in use.\n");
}

std::string join_list(const std::vector<std::string>& items)
{
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            s += ", ";
        s += items[i];
    }
    return s;
}

} // namespace

std::vector<std::string> rom_search_dirs(const char* extra_dir)
{
    std::vector<std::string> candidates;
    if (extra_dir != nullptr && *extra_dir != '\0')
        candidates.push_back(extra_dir);
    candidates.push_back(join_path(start_dir.empty() ? current_dir() : start_dir, "roms"));
    const std::string exe = executable_dir();
    if (!exe.empty())
        candidates.push_back(join_path(exe, "roms"));
    candidates.push_back(TARVIK_DATADIR "/roms");

    std::vector<std::string> dirs;
    for (const std::string& c : candidates) {
        std::string norm = std::filesystem::path(c).lexically_normal().string();
        if (norm.size() > 1 && norm.back() == '/')
            norm.pop_back();
        bool seen = false;
        for (const std::string& d : dirs)
            seen = seen || d == norm;
        if (!seen)
            dirs.push_back(norm);
    }
    return dirs;
}

RomLoadReport rom_load_images(const char* extra_dir)
{
    const std::vector<std::string> dirs = rom_search_dirs(extra_dir);
    RomLoadReport report{{false, false}, false, {}, {}, {}};

    for (int index = 0; index < 2; ++index) {
        uint8_t* slot = machine.rom_images[index];
        std::vector<std::string> problems;
        std::vector<std::string> absent_from;
        for (const std::string& dir : dirs) {
            bool missing = false;
            const std::string problem = try_image(join_path(dir, kRomFiles[index]), kRomSize,
                                                  kRomDigests[index], slot, missing);
            if (problem.empty()) {
                report.usable[index] = true;
                break;
            }
            if (missing)
                absent_from.push_back(dir);
            else
                problems.push_back(problem);
        }
        machine.rom_usable[index] = report.usable[index] ? 1 : 0;
        if (report.usable[index])
            continue;
        std::memset(slot, 0, kRomSize);
        std::string& problem = report.problems[index];
        problem = std::string(kRomNames[index]) + " ROM image " + kRomFiles[index] +
                  " is not usable (expected " + std::to_string(kRomSize) +
                  " bytes with MD5 digest " + kRomDigests[index] + "):\n";
        for (const std::string& p : problems)
            problem += "  " + p + "\n";
        if (!absent_from.empty())
            problem += "  not found in " + join_list(absent_from) + "\n";
        report.message += problem;
    }

    const std::string charset_problems = load_charset(dirs, report.charset_rom);
    if (report.usable[0] && report.usable[1]) {
        report.message += charset_problems;
        return report;
    }
    report.searched = "Places searched, in order: " + join_list(dirs) + "\n";
    report.message += report.searched;
    if (report.usable[0] || report.usable[1]) {
        const int runs = report.usable[0] ? 0 : 1;
        report.message += std::string("The machine runs on ") + kRomNames[runs] + " only.\n";
    } else {
        report.message += std::string("Neither BASIC ROM image is usable: put ") + kRomFiles[0] +
                          " and " + kRomFiles[1] + " in one of these places.\n";
    }
    report.message += charset_problems;
    return report;
}

Msg rom_charset_message()
{
    return ef9345_chargen_source() == ChargenSource::rom ? Msg::charset_rom : Msg::charset_built_in;
}
