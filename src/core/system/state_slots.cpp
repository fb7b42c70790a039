// The numbered state slots: their files, their dates and their thumbnails.
#include "system/state_slots.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "media/file_replace.h"
#include "media/screenshot_png.h"
#include "media/user_folders.h"
#include "system/vg5000.h"

namespace {

constexpr char kSlotFolder[] = "slots";

bool in_range(int n)
{
    return n >= 1 && n <= kStateSlotCount;
}

std::string slot_file(int n, const char* extension)
{
    return data_file(kSlotFolder) + "/slot" + std::to_string(n) + extension;
}

} // namespace

std::string state_slot_path(int n, const StateSlotContent& content)
{
    return slot_file(n, content.extension);
}

std::string state_slot_thumbnail_path(int n)
{
    return slot_file(n, ".png");
}

StateSlotEntry state_slot_entry(int n, const StateSlotContent& content)
{
    StateSlotEntry entry;
    if (!in_range(n))
        return entry;
    entry.number = n;
    entry.path = state_slot_path(n, content);
    entry.thumbnail = state_slot_thumbnail_path(n);
    // The newest file of the contents: the slot's own, or one an earlier version wrote (and
    // wrote again after this one, when both programs share the data folder). The file's date
    // through stat: every standard library has it (file_clock::to_sys is missing from some).
    for (const StateSlotContent* c = &content; c != nullptr; c = c->older) {
        const std::string path = state_slot_path(n, *c);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (entry.used && st.st_mtime <= entry.saved)
            continue;
        entry.used = true;
        entry.saved = st.st_mtime;
        entry.path = path;
        entry.content = c;
    }
    return entry;
}

bool state_slot_save(Vg5000& m, int n, const StateSlotContent& content)
{
    if (!in_range(n))
        return false;
    std::error_code ec;
    std::filesystem::create_directories(data_file(kSlotFolder), ec);
    if (!content.write(m, state_slot_path(n, content).c_str()))
        return false;
    // The slot now holds this state: a file of an older content would stand beside it.
    for (const StateSlotContent* c = content.older; c != nullptr; c = c->older)
        std::filesystem::remove(state_slot_path(n, *c), ec);
    m.state_slot = n;
    const std::vector<uint8_t> picture = screenshot_thumbnail_png(m.screen);
    const std::string thumbnail = state_slot_thumbnail_path(n);
    const FilePiece piece = {picture.data(), picture.size()};
    // An old picture must not stand beside a new state.
    if (picture.empty() || !file_replace(thumbnail.c_str(), &piece, 1))
        std::filesystem::remove(thumbnail, ec);
    return true;
}

bool state_slot_load(Vg5000& m, int n, const StateSlotContent& content, FileBox* refusal)
{
    *refusal = FileBox{};
    const StateSlotEntry entry = state_slot_entry(n, content);
    if (!entry.used)
        return false;
    if (!entry.content->read(m, entry.path.c_str(), refusal))
        return false;
    m.state_slot = n;
    return true;
}

int state_slot_step(Vg5000& m, int delta)
{
    int n = (m.state_slot - 1 + delta) % kStateSlotCount;
    if (n < 0)
        n += kStateSlotCount;
    m.state_slot = n + 1;
    return m.state_slot;
}

std::string state_slot_time_text(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
