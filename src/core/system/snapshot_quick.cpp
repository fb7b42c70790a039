// The snapshot commands: F11 and F8 with their numbered files, and the two menu commands once
// the user has chosen a file. Each returns the box the front end shows.
#include <cstdio>

#include "devices/display.h"
#include "machine/front_end.h"
#include "media/numbered_name.h"
#include "media/tape.h"
#include "system/machine_state.h"
#include "system/scheduler.h"
#include "system/snapshot.h"
#include "system/vg5000.h"

namespace {

constexpr const char* kSnapshotExtension = ".mrx";

FileBox saved_box(bool written, const std::string& path)
{
    return written ? file_box_detail(Msg::snapshot_saved, path)
                   : file_box_message(Msg::snapshot_error, MsgWith::file_write_error, path);
}

// The box of a refusal: its message naming the tape's file when its recordings held the
// restore up, else the snapshot.
FileBox refusal_box(const Vg5000& m, SnapshotResult result, const std::string& snapshot)
{
    return file_box_message(Msg::snapshot_error, snapshot_refusal_message(result),
                            result == kSnapshotTapeUnsaved ? std::string(m.tape.path) : snapshot);
}

// Whether `path` names a machine state (a state slot's file) rather than a snapshot.
bool is_machine_state(const std::string& path)
{
    const std::string extension = kMachineStateExtension;
    return path.size() >= extension.size() &&
           path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

} // namespace

void snapshot_find_last(Vg5000& m)
{
    m.last_snapshot.clear();
    for (int n = kNumberedMax; n >= 1; n--) {
        const std::string name = numbered_path(n, kSnapshotExtension);
        if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
            std::fclose(f);
            m.last_snapshot = name;
            return;
        }
    }
}

FileBox snapshot_quick_save(Vg5000& m)
{
    const bool was_paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, 1);
    const std::string name = numbered_name(kSnapshotExtension);
    FileBox result;
    if (name.empty()) {
        result = file_box_message(Msg::snapshot_error, Msg::snapshot_too_many);
    } else {
        const bool written = snapshot_save(m, name.c_str());
        if (written)
            m.last_snapshot = name;
        result = saved_box(written, name);
    }
    // In full screen the quick keys work without a box.
    result.show = m.display.full_screen ? 0 : 1;
    set_pause(m.run_state, *m.front_end, was_paused);
    return result;
}

FileBox snapshot_quick_load(Vg5000& m)
{
    if (m.last_snapshot.empty())
        return FileBox{};
    const bool was_paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, 1);
    // A restore says nothing; a damaged file says why it was refused.
    FileBox box;
    if (is_machine_state(m.last_snapshot)) {
        std::string tape_path;
        const MachineStateResult r = machine_state_load(m, m.last_snapshot.c_str(), &tape_path);
        if (r != MachineStateResult::loaded)
            box = machine_state_refusal(r, m.last_snapshot.c_str(), tape_path);
    } else {
        const SnapshotResult result = snapshot_load(m, m.last_snapshot.c_str());
        if (snapshot_refused(result))
            box = refusal_box(m, result, m.last_snapshot);
    }
    set_pause(m.run_state, *m.front_end, was_paused);
    return box;
}

FileBox snapshot_save_as_path(Vg5000& m, const char* path)
{
    return saved_box(snapshot_save(m, path), path);
}

FileBox snapshot_open_path(Vg5000& m, const char* path)
{
    const SnapshotResult result = snapshot_load(m, path);
    if (result == kSnapshotLoaded)
        return file_box_detail(Msg::snapshot_loaded, path);
    if (snapshot_refused(result))
        return refusal_box(m, result, path);
    return FileBox{};
}
