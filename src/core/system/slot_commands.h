// The numbered state slots as the front end uses them: the slot commands (a restore with the
// processor paused meanwhile) and the slot chosen at start-up. The slots hold machine states (.tvs,
// kMachineStateSlotContent); a slot saved by an earlier version holds a snapshot (.mrx,
// kSnapshotSlotContent), which is listed and restored as before until the slot is saved again.
// The slot saved or restored becomes the one the quick restore (F8) takes too.
//
// Functions: slot_commands_startup, slot_command_save, slot_command_load.
//
//   SlotResult r = slot_command_save(m, m.state_slot);   // F2
//   if (!r.done && r.box.show) show_box(file_box_title(r.box), file_box_text(r.box));
//   r = slot_command_load(m, 3);                         // menu: Load state > Slot 3
#pragma once

#include "media/file_box.h"
#include "system/state_slots.h"

// Snapshots as the slots' content, as earlier versions saved them.
extern const StateSlotContent kSnapshotSlotContent;

// What a slot command did.
struct SlotResult {
    bool done = false; // saved or restored
    FileBox box;       // not done: the failure's box (47 under 480, or the refusal's message),
                       // or box.show == 0 when the slot was empty
};

// At start-up, after snapshot_find_last: slot `current` (1-9, else 1) becomes m's current one,
// and the quick restore's file when it was saved after the numbered snapshot found.
void slot_commands_startup(Vg5000& m, int current);
// Saves the machine m into slot n; it becomes m.state_slot and its file m.last_snapshot.
SlotResult slot_command_save(Vg5000& m, int n);
// Restores m from slot n; when restored it becomes m.state_slot and its file m.last_snapshot.
SlotResult slot_command_load(Vg5000& m, int n);
