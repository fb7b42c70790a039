// Loading the BASIC ROM images and the character ROM image from files, each checked against
// its size and MD5 digest.
#include "system/rom_images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/machine.h"
#include "media/file_replace.h"
#include "media/start_dir.h"
#include "media/user_folders.h"
#include "system/rom_digest.h"
#include "system/vg5000.h"
#include "text/messages.h"

const char* const kRomNames[2] = {"Basic 1.0", "Basic 1.1"};
const char* const kRomFiles[2] = {"vg5k10.bin", "vg5k11.bin"};
const char* const kRomDigests[2] = {"cd7257a7a7076c78b91da416fe78122a",
                                    "3ae782f831cd4501215c70c8aaa5fea2"};
const char* const kCharsetFile = "charset.rom";
const char* const kCharsetDigest = "83128248f5c21eabf98df99f04761206";

std::vector<std::string> rom_data_dirs;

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

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The file of `dir` named `name` in any letter case: the exact name when it exists, else the
// first entry (in name order) equal to it ignoring case; empty when there is none.
std::string find_file(const std::string& dir, const char* name)
{
    const std::string exact = join_path(dir, name);
    struct stat st {};
    if (lstat(exact.c_str(), &st) == 0)
        return exact;
    // A name that cannot be looked at (a folder that may not be searched) is tried as it is,
    // so that the report says why.
    if (errno != ENOENT && errno != ENOTDIR)
        return exact;
    std::error_code ec;
    std::vector<std::string> matches;
    const std::string wanted = lower(name);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted)
            matches.push_back(it->path().string());
    if (matches.empty())
        return std::string();
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

// Reads `path` and checks it against `size` bytes and the MD5 digest `wanted`: on success its
// bytes are in `out` and the result is empty; otherwise the result says what is wrong with it.
std::string try_image(const std::string& path, int size, const char* wanted, uint8_t* out)
{
    const std::string expected = std::to_string(size);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) // a loop of links, a folder that may not be searched
        return message_fields(Msg::rom_cannot_open, {path, std::strerror(errno)});
    if (!S_ISREG(st.st_mode))
        return message_with(MsgWith::rom_not_regular, path);
    if (st.st_size != size)
        return message_fields(Msg::rom_wrong_size,
                              {path, std::to_string(static_cast<long long>(st.st_size)), expected});
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return message_fields(Msg::rom_cannot_open, {path, std::strerror(errno)});
    // One byte more than expected, to notice a file that grew since stat.
    std::vector<uint8_t> bytes(kRomSize + 1);
    uint8_t* buffer = bytes.data();
    static_assert(kChargenSize <= kRomSize);
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(size) + 1, f);
    std::fclose(f);
    if (got != static_cast<size_t>(size))
        return message_fields(Msg::rom_wrong_size, {path, std::to_string(got), expected});
    const std::string digest = rom_digest(buffer, static_cast<size_t>(size));
    if (digest != wanted)
        return message_fields(Msg::rom_wrong_digest, {path, digest, wanted});
    std::memcpy(out, buffer, static_cast<size_t>(size));
    return std::string();
}

// The character ROM: the first file that passes the checks becomes the character generator's
// image; files that fail are named in the result (empty when none failed).
std::string load_charset(Vg5000& m, const std::vector<std::string>& dirs, bool& loaded)
{
    std::vector<uint8_t> bytes(kChargenSize);
    uint8_t* image = bytes.data();
    std::string problems;
    loaded = false;
    for (const std::string& dir : dirs) {
        const std::string path = find_file(dir, kCharsetFile);
        if (path.empty())
            continue;
        const std::string problem = try_image(path, kChargenSize, kCharsetDigest, image);
        if (problem.empty()) {
            loaded = true;
            break;
        }
        problems += "  " + problem + "\n";
    }
    ef9345_set_chargen(m.ef9345, m.charsets, m.render_tracking, loaded ? image : nullptr);
    if (problems.empty())
        return problems;
    return message_fields(Msg::charset_ignored,
                          {kCharsetFile, std::to_string(kChargenSize), kCharsetDigest}) +
           "\n" + problems + "  " +
           message_text(loaded ? Msg::charset_copy_used : Msg::charset_built_in_used) + "\n";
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
    for (const std::string& data : rom_data_dirs.empty() ? xdg_data_dirs() : rom_data_dirs)
        candidates.push_back(join_path(data, "tarvik/roms"));
    // The installed program's own data, wherever it was installed: <prefix>/bin/tarvik reads
    // <prefix>/share/tarvik/roms.
    const std::string exe = executable_dir();
    if (!exe.empty())
        candidates.push_back(join_path(exe, "../share/tarvik/roms"));
    candidates.push_back(join_path(start_dir.empty() ? current_dir() : start_dir, "roms"));

    std::vector<std::string> dirs;
    for (const std::string& c : candidates) {
        std::string norm = std::filesystem::path(c).lexically_normal().string();
        if (norm.size() > 1 && norm.back() == '/')
            norm.pop_back();
        if (std::find(dirs.begin(), dirs.end(), norm) == dirs.end())
            dirs.push_back(norm);
    }
    return dirs;
}

std::string rom_user_dir()
{
    const std::vector<std::string> data = rom_data_dirs.empty() ? xdg_data_dirs() : rom_data_dirs;
    if (data.empty())
        return join_path(start_dir.empty() ? current_dir() : start_dir, "roms");
    return join_path(data.front(), "tarvik/roms");
}

RomLoadReport rom_load_images(Vg5000& m, const char* extra_dir)
{
    const std::vector<std::string> dirs = rom_search_dirs(extra_dir);
    RomLoadReport report{{false, false}, false, {}, {}, {}};

    for (int index = 0; index < 2; ++index) {
        uint8_t* slot = m.machine.rom_images[index];
        std::vector<std::string> problems;
        for (const std::string& dir : dirs) {
            const std::string path = find_file(dir, kRomFiles[index]);
            if (path.empty())
                continue;
            ++report.files_found;
            const std::string problem = try_image(path, kRomSize, kRomDigests[index], slot);
            if (problem.empty()) {
                report.usable[index] = true;
                break;
            }
            problems.push_back(problem);
        }
        m.machine.rom_usable[index] = report.usable[index];
        if (report.usable[index])
            continue;
        std::memset(slot, 0, kRomSize);
        std::string& problem = report.problems[index];
        problem = message_fields(Msg::rom_image_unusable,
                                 {kRomNames[index], kRomFiles[index], std::to_string(kRomSize),
                                  kRomDigests[index]}) +
                  "\n";
        for (const std::string& p : problems)
            problem += "  " + p + "\n";
        // No file of that name anywhere: said, so that the line above does not end on nothing.
        if (problems.empty())
            problem += "  " + message_with(MsgWith::rom_file_missing, kRomFiles[index]) + "\n";
        report.message += problem;
    }

    const std::string charset_problems = load_charset(m, dirs, report.charset_rom);
    if (report.usable[0] && report.usable[1]) {
        report.message += charset_problems;
        return report;
    }
    report.searched = message_with(MsgWith::rom_places_searched, join_list(dirs)) + "\n";
    report.message += report.searched;
    if (report.usable[0] || report.usable[1])
        report.message +=
            message_with(MsgWith::rom_runs_only_on, kRomNames[report.usable[0] ? 0 : 1]) + "\n";
    else
        report.message += message_fields(Msg::rom_none_usable, {kRomFiles[0], kRomFiles[1]}) + "\n";
    report.message += charset_problems;
    return report;
}

Msg rom_charset_message(const Vg5000& m)
{
    return ef9345_chargen_source(m.charsets) == ChargenSource::rom ? Msg::charset_rom
                                                                   : Msg::charset_built_in;
}

int rom_install(const char* path, std::string& message)
{
    uint8_t bytes[kRomSize];
    int index = -1;
    for (int i = 0; i < 2 && index < 0; ++i)
        if (try_image(path, kRomSize, kRomDigests[i], bytes).empty())
            index = i;
    if (index < 0) {
        message = message_with(MsgWith::rom_not_an_image, path);
        return -1;
    }
    const std::string dir = rom_user_dir();
    const std::string target = join_path(dir, kRomFiles[index]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const FilePiece piece = {bytes, sizeof bytes};
    if (!file_replace(target.c_str(), &piece, 1)) {
        message = message_with(MsgWith::rom_cannot_copy, target);
        return -1;
    }
    message = message_fields(Msg::rom_installed, {kRomNames[index], target});
    // The character ROM, when a good one lies beside the chosen file, goes with it.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string beside = find_file(folder.empty() ? "." : folder, kCharsetFile);
    uint8_t charset[kChargenSize];
    if (!beside.empty() && try_image(beside, kChargenSize, kCharsetDigest, charset).empty()) {
        const std::string charset_target = join_path(dir, kCharsetFile);
        const FilePiece charset_piece = {charset, sizeof charset};
        message += "\n";
        message += file_replace(charset_target.c_str(), &charset_piece, 1)
                       ? message_with(MsgWith::charset_installed, charset_target)
                       : message_with(MsgWith::rom_cannot_copy, charset_target);
    }
    return index;
}
