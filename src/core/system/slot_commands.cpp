// The slot commands, and the snapshots earlier versions kept in the slots.
#include "system/slot_commands.h"

#include <filesystem>
#include <system_error>

#include "system/machine_state.h"
#include "system/scheduler.h"
#include "system/snapshot.h"
#include "system/vg5000.h"

namespace {

// Turns snapshot_load's result code into the yes or no and message box that a slot's reader gives;
// *refusal is written only on failure.
bool read_snapshot(Vg5000& m, const char* path, FileBox* refusal)
{
    const SnapshotResult result = snapshot_load(m, path);
    if (result == kSnapshotLoaded)
        return true;
    // A refusal carries its own reason. For kSnapshotTapeUnsaved the box names the mounted tape's
    // file, since that is what could not be written, not the snapshot.
    if (snapshot_refused(result))
        *refusal = file_box_message(Msg::snapshot_error, snapshot_refusal_message(result),
                                    result == kSnapshotTapeUnsaved ? m.tape.path : path);
    else
        *refusal = file_box_message(Msg::snapshot_error, MsgWith::file_unreadable, path);
    return false;
}

} // namespace

const StateSlotContent kSnapshotSlotContent = {".mrx", snapshot_save, read_snapshot};

void slot_commands_startup(Vg5000& m, int current)
{
    // A number outside 1 to kStateSlotCount, such as 0, selects slot 1.
    m.state_slot = current >= 1 && current <= kStateSlotCount ? current : 1;
    const StateSlotEntry slot = state_slot_entry(m.state_slot, kMachineStateSlotContent);
    if (!slot.used)
        return;
    std::error_code ec;
    // With ec, a file whose time cannot be read counts as the oldest possible instead of throwing,
    // so a vanished last_snapshot gives way to the slot. Equal times keep last_snapshot.
    if (!m.last_snapshot.empty() && std::filesystem::last_write_time(m.last_snapshot, ec) >=
                                        std::filesystem::last_write_time(slot.path, ec))
        return;
    m.last_snapshot = slot.path;
}

SlotResult slot_command_save(Vg5000& m, int n)
{
    // Not paused meanwhile: the state holds the pause, and a slot's file loaded through
    // File > Load state must not come paused.
    SlotResult result;
    result.done = state_slot_save(m, n, kMachineStateSlotContent);
    // Changed only on success, so after a failed save the quick restore still has its earlier
    // file.
    if (result.done)
        m.last_snapshot = state_slot_path(n, kMachineStateSlotContent);
    else
        result.box = file_box_message(Msg::state_error, MsgWith::file_write_error,
                                      state_slot_path(n, kMachineStateSlotContent));
    return result;
}

SlotResult slot_command_load(Vg5000& m, int n)
{
    const bool was_paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, 1);
    SlotResult result;
    const StateSlotEntry slot = state_slot_entry(n, kMachineStateSlotContent);
    result.done = state_slot_load(m, n, kMachineStateSlotContent, &result.box);
    if (result.done)
        m.last_snapshot = slot.path;
    // Runs after a failed load too, and puts back the pause the user had, whatever pause the
    // loaded state brought.
    set_pause(m.run_state, *m.front_end, was_paused);
    return result;
}
