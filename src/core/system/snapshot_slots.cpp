// Snapshots in the state slots.
#include "system/snapshot_slots.h"

#include <filesystem>
#include <system_error>

#include "media/tape.h"
#include "system/scheduler.h"
#include "system/snapshot.h"

namespace {

// Success leaves `refusal` untouched, so it relies on state_slot_load having cleared the box
// first.
bool read_snapshot(const char* path, FileBox* refusal)
{
    const SnapshotResult result = snapshot_load(path);
    if (result == kSnapshotLoaded)
        return true;
    // An unreadable file's result is -1, which is no message number, so it needs its own message
    // below.
    if (snapshot_refused(result))
        *refusal = file_box_message(Msg::snapshot_error, snapshot_refusal_message(result),
                                    result == kSnapshotTapeUnsaved ? tape.path : path);
    else
        *refusal = file_box_message(Msg::snapshot_error, MsgWith::file_unreadable, path);
    return false;
}

} // namespace

// With `older` left null, state_slot_entry looks for one file per slot, the .mrx.
const StateSlotContent kSnapshotSlotContent = {".mrx", snapshot_save, read_snapshot};

void snapshot_slots_startup(int current)
{
    // 0 or 10 gives slot 1.
    state_slot_current = current >= 1 && current <= kStateSlotCount ? current : 1;
    const StateSlotEntry slot = state_slot_entry(state_slot_current, kSnapshotSlotContent);
    if (!slot.used)
        return;
    std::error_code ec;
    // With `ec`, a failed date lookup gives the earliest time instead of throwing: a vanished
    // numbered file loses to the slot. On equal dates the numbered one stays.
    if (!last_snapshot.empty() && std::filesystem::last_write_time(last_snapshot, ec) >=
                                      std::filesystem::last_write_time(slot.path, ec))
        return;
    last_snapshot = slot.path;
}

SlotResult snapshot_slot_save(int n)
{
    const bool was_paused = run_state.paused;
    set_pause(run_state, *front_end, 1);
    SlotResult result;
    result.done = state_slot_save(n, kSnapshotSlotContent);
    // A failed save leaves F8 on its previous snapshot.
    if (result.done)
        last_snapshot = state_slot_path(n, kSnapshotSlotContent);
    else
        result.box = file_box_message(Msg::snapshot_error, MsgWith::file_write_error,
                                      state_slot_path(n, kSnapshotSlotContent));
    // A machine already paused stays paused.
    set_pause(run_state, *front_end, was_paused);
    return result;
}

SlotResult snapshot_slot_load(int n)
{
    const bool was_paused = run_state.paused;
    set_pause(run_state, *front_end, 1);
    SlotResult result;
    // An empty slot gives done false and a box with show 0.
    result.done = state_slot_load(n, kSnapshotSlotContent, &result.box);
    if (result.done)
        last_snapshot = state_slot_path(n, kSnapshotSlotContent);
    set_pause(run_state, *front_end, was_paused);
    return result;
}
