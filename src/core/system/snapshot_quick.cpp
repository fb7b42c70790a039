// The snapshot commands: F11 and F8 with their numbered files, and the two menu commands once
// the user has chosen a file. Each returns the box the front end shows.
#include <cstdio>

#include "devices/display.h"
#include "machine/front_end.h"
#include "machine/scheduler.h"
#include "media/numbered_name.h"
#include "system/snapshot.h"
#include "media/tape.h"

std::string last_snapshot;

namespace {

constexpr const char* kSnapshotExtension = ".mrx";

// Message numbers of the boxes.
constexpr int32_t kMsgWriteError = 47;      // "File write error:\n%s"
constexpr int32_t kMsgSaved = 135;          // "New snapshot saved"
constexpr int32_t kMsgTooMany = 136;        // "Maximum snapshot number is 99"
constexpr int32_t kMsgSnapshotError = 137;  // "Snapshot error"
constexpr int32_t kMsgLoaded = 138;         // "Snapshot loaded"

FileBox box(int32_t show, int32_t title, int32_t text, const std::string& detail)
{
    return FileBox{show, title, text, detail};
}

FileBox saved_box(bool written, const std::string& path)
{
    return written ? box(1, kMsgSaved, -1, path) : box(1, kMsgSnapshotError, kMsgWriteError, path);
}

// What a refusal's text names: the tape's file when its recordings held the restore up, else
// the snapshot.
std::string refusal_detail(int32_t result, const std::string& snapshot)
{
    return result == kSnapshotTapeUnsaved ? std::string(tape.path) : snapshot;
}

} // namespace

void snapshot_find_last()
{
    last_snapshot.clear();
    for (int n = kNumberedMax; n >= 1; n--) {
        const std::string name = numbered_path(n, kSnapshotExtension);
        if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
            std::fclose(f);
            last_snapshot = name;
            return;
        }
    }
}

FileBox snapshot_quick_save()
{
    const int32_t was_paused = run_state.paused;
    set_pause(1);
    const std::string name = numbered_name(kSnapshotExtension);
    FileBox result;
    if (name.empty()) {
        result = box(1, kMsgSnapshotError, kMsgTooMany, "");
    } else {
        const bool written = snapshot_save(name.c_str());
        if (written)
            last_snapshot = name;
        result = saved_box(written, name);
    }
    // In full screen the quick keys work without a box.
    result.show = display.full_screen ? 0 : 1;
    set_pause(was_paused);
    return result;
}

FileBox snapshot_quick_load()
{
    if (last_snapshot.empty())
        return box(0, 0, -1, "");
    const int32_t was_paused = run_state.paused;
    set_pause(1);
    const int32_t result = snapshot_load(last_snapshot.c_str());
    set_pause(was_paused);
    // A restore says nothing; a damaged file says why it was refused.
    if (result > 0)
        return box(1, kMsgSnapshotError, result, refusal_detail(result, last_snapshot));
    return box(0, 0, -1, "");
}

FileBox snapshot_save_as_path(const char* path)
{
    return saved_box(snapshot_save(path), path);
}

FileBox snapshot_open_path(const char* path)
{
    const int32_t result = snapshot_load(path);
    if (result == kSnapshotLoaded)
        return box(1, kMsgLoaded, -1, path);
    if (result > 0)
        return box(1, kMsgSnapshotError, result, refusal_detail(result, path));
    return box(0, 0, -1, "");
}
