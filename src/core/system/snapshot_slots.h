// The state slots filled with snapshots (.mrx): the content the slot store writes and reads,
// and the two slot commands the front end runs, with the processor paused meanwhile. The slot
// saved or restored becomes the one the quick restore (F8) takes too.
//
// Functions: snapshot_slots_startup, snapshot_slot_save, snapshot_slot_load.
//
//   SlotResult r = snapshot_slot_save(m, m.state_slot);   // F2
//   if (!r.done && r.box.show) show_box(file_box_title(r.box), file_box_text(r.box));
//   r = snapshot_slot_load(m, 3);                         // menu: Load state > Slot 3
#pragma once

#include "media/file_box.h"
#include "system/state_slots.h"

// Snapshots as the slots' content.
extern const StateSlotContent kSnapshotSlotContent;

// What a slot command did.
struct SlotResult {
    bool done = false; // saved or restored
    FileBox box;       // not done: the failure's box (47 under 137, or the refusal's message),
                       // or box.show == 0 when the slot was empty
};

// At start-up, after snapshot_find_last: slot `current` (1-9, else 1) becomes m's current one,
// and the quick restore's snapshot when it was saved after the numbered one found.
void snapshot_slots_startup(Vg5000& m, int current);
// Saves the machine m into slot n; it becomes m.state_slot and m.last_snapshot.
SlotResult snapshot_slot_save(Vg5000& m, int n);
// Restores m from slot n; when restored it becomes m.state_slot and m.last_snapshot.
SlotResult snapshot_slot_load(Vg5000& m, int n);
