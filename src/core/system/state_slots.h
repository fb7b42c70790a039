// Numbered state slots: kStateSlotCount places in the data folder's "slots" folder that each
// hold one saved state of the machine ("slotN" with the content's extension), a small PNG of
// the screen beside it ("slotN.png") and the time it was saved (the content file's date). The
// store names, lists, dates and writes the files; what the state's bytes are is the content's
// business (StateSlotContent), so a new state format changes the content, not the store. A
// content names the one the slots held before it (`older`): a slot holding only such a file is
// listed and restored through that content, and a save into the slot replaces it. The slot
// last saved or restored is the current one, which the quick slot keys use.
//
// Functions: state_slot_path, state_slot_thumbnail_path, state_slot_entry, state_slot_save,
// state_slot_load, state_slot_step, state_slot_time_text.
//
//   const StateSlotContent content = {".tvs", machine_state_save, read_state, &snapshots};
//   if (state_slot_save(m, 3, content)) { slot 3 holds m's state and its picture }
//   StateSlotEntry e = state_slot_entry(3, content);   // e.used, e.saved, e.thumbnail
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "media/file_box.h"

struct Vg5000;

constexpr int kStateSlotCount = 9; // slots 1 to 9

// How a slot's state is written and read; the store never looks into its bytes.
struct StateSlotContent {
    const char* extension;                      // of the state file, with its dot (".mrx")
    bool (*write)(Vg5000& m, const char* path); // m into `path`; true when written
    bool (*read)(Vg5000& m, const char* path,   // m from `path`; true when restored, else
                 FileBox* refusal);             // `refusal` says why
    const StateSlotContent* older = nullptr;    // what the slots held before this content,
                                                // still listed and restored; null: nothing
};

// What the store knows of one slot.
struct StateSlotEntry {
    int number = 0;                            // 1 to kStateSlotCount
    bool used = false;                         // a state file is there
    std::time_t saved = 0;                     // when it was written (used only)
    std::string path;                          // the state file
    std::string thumbnail;                     // its picture; may be missing even when used
    const StateSlotContent* content = nullptr; // what the file holds: the content asked for,
                                               // or an older one (used only)
};

// The state file of slot n and its picture.
std::string state_slot_path(int n, const StateSlotContent& content);
std::string state_slot_thumbnail_path(int n);
// Slot n as it is on disk now: the newest of its files in `content` or an older content;
// number 0 and used false for a number out of range.
StateSlotEntry state_slot_entry(int n, const StateSlotContent& content);
// Writes the machine m into slot n (creating the folder), then the screen's thumbnail beside
// it; a thumbnail that cannot be written leaves the state saved without it. The slot's files
// of older contents go once the state is written. Slot n becomes m's current one. False (nothing
// changed) for a number out of range or a state not written.
bool state_slot_save(Vg5000& m, int n, const StateSlotContent& content);
// Restores m from slot n, through the content its entry names; the slot becomes m's current
// one when restored. False with `refusal`
// set when the state is refused; false with refusal->show == 0 when the slot is empty or out
// of range.
bool state_slot_load(Vg5000& m, int n, const StateSlotContent& content, FileBox* refusal);
// m's current slot moved by `delta` (+1 next, -1 previous), going round from 9 to 1.
int state_slot_step(Vg5000& m, int delta);
// "2026-12-31 19:40:05" in local time.
std::string state_slot_time_text(std::time_t t);
