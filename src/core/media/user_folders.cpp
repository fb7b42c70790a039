// The program's folders: where each kind of file goes, the XDG places, the one-time migration.
#include "media/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "media/file_replace.h"
#include "media/start_dir.h"

// Works out the configuration, data and pictures folders from HOME and the XDG variables, creates
// them and builds file paths in them. This one object is the shared state: the path functions, the
// creation and the migration all read it, so it has to be filled before they are called. While a
// member is empty, its paths fall back on start_dir.
UserFolders user_folders;

namespace fs = std::filesystem;

namespace {

// Plain concatenation: a non-empty folder must already end in '/', or the name runs into the
// folder's last part.
std::string in_folder(const std::string& folder, const char* name)
{
    return (folder.empty() ? start_dir : folder) + name;
}

std::string with_slash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// An XDG variable counts only when it holds an absolute path.
std::string absolute_env(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr && v[0] == '/' ? std::string(v) : std::string();
}

std::string home_dir()
{
    return absolute_env("HOME");
}

// Makes two spellings of a folder comparable by resolving links and "..", even when the last parts
// don't exist yet. If that fails, the text is compared as given.
std::string same_key(const std::string& dir)
{
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::path(dir.empty() ? "." : dir), ec);
    return ec ? dir : p.string();
}

} // namespace

std::string config_file(const char* name)
{
    return in_folder(user_folders.config, name);
}
std::string data_file(const char* name)
{
    return in_folder(user_folders.data, name);
}
std::string pictures_file(const char* name)
{
    return in_folder(user_folders.pictures, name);
}

std::vector<std::string> xdg_data_dirs()
{
    std::vector<std::string> dirs;
    std::string home = absolute_env("XDG_DATA_HOME");
    if (home.empty() && !home_dir().empty())
        home = home_dir() + "/.local/share";
    if (!home.empty())
        dirs.push_back(home);
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::string all = list != nullptr && *list != '\0' ? list : "/usr/local/share:/usr/share";
    size_t start = 0;
    // For "/a:/b" the entries start at 0 and 3, then start becomes 6, past the size of 5, and the
    // loop ends. Empty and relative entries are dropped.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string entry = all.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            dirs.push_back(entry);
        start = end + 1;
    }
    return dirs;
}

UserFolders user_folders_from_environment()
{
    UserFolders f;
    const std::string home = home_dir();
    std::string config = absolute_env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (!config.empty())
        f.config = with_slash(config) + "tarvik/";
    const std::vector<std::string> data = xdg_data_dirs();
    // The same condition under which xdg_data_dirs puts the user's folder first; without it
    // front() would be a shared system folder.
    if (!absolute_env("XDG_DATA_HOME").empty() || !home.empty())
        f.data = with_slash(data.front()) + "tarvik/";
    if (!home.empty())
        f.pictures = home + "/Pictures/";
    return f;
}

bool user_folders_create()
{
    bool ok = true;
    const UserFolders& f = user_folders;
    for (const std::string* dir : {&f.config, &f.data, &f.pictures}) {
        if (dir->empty())
            continue;
        std::error_code ec;
        fs::create_directories(*dir, ec);
        // Asks whether the folder is there, because create_directories also returns false for one
        // that already existed.
        ok = ok && fs::is_directory(*dir, ec);
    }
    return ok;
}

std::vector<std::string> user_folders_taken_over;

int user_folders_migrate(const std::string& old_dir)
{
    if (user_folders.config.empty() || same_key(old_dir) == same_key(user_folders.config))
        return 0;
    int copied = 0;
    for (const char* name : kMigratedFiles) {
        const std::string from = with_slash(old_dir) + name;
        const std::string to = user_folders.config + name;
        std::error_code ec;
        // symlink_status doesn't follow links, so even a dangling link at the destination counts
        // as present and is left alone.
        if (!fs::is_regular_file(from, ec) || fs::exists(fs::symlink_status(to, ec)))
            continue;
        std::ifstream in(from, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // A file that can't be opened ends up here, and so isn't copied as an empty one.
        if (!in.good() && !in.eof())
            continue;
        const FilePiece piece = {bytes.data(), bytes.size()};
        if (file_replace(to.c_str(), &piece, 1)) {
            ++copied;
            user_folders_taken_over.push_back(name);
        }
    }
    return copied;
}
