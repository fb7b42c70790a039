// The state slots on the desktop: the "State slots" submenu (save to and load from each of the
// nine slots, each entry with its thumbnail and the time it was saved, the current slot's entry
// with its key; next and previous slot) and the slot keys: F2 saves to the current slot, F3
// restores it, F4 and Shift+F4 choose the next and the previous slot. The results are notices
// in the status bar, failures boxes.
//
//   QMenu* slots = state_slot_menu_create(window, file_menu);   // filled each time it opens
//   file_menu->addMenu(slots);
//   if (state_slot_key(window, event->key(), event->modifiers())) return;   // a slot key
#pragma once

#include <Qt>

class CommandWindow;
class QMenu;
class QWidget;

// Qt key codes of the slot keys.
constexpr int kSlotSaveKey = Qt::Key_F2;
constexpr int kSlotLoadKey = Qt::Key_F3;
constexpr int kSlotStepKey = Qt::Key_F4; // with Shift: the previous slot

// The submenu, titled in the current language each time its parent's language changes
// (state_slot_menu_retitle) and filled from the slots on disk each time it opens.
QMenu* state_slot_menu_create(CommandWindow& window, QWidget* parent);
void state_slot_menu_retitle(QMenu* menu);
// Saves the machine into slot n (restores it); the notice or the failure's box.
void state_slot_save_command(CommandWindow& window, int n);
void state_slot_load_command(CommandWindow& window, int n);
// Runs the slot key `key` with `modifiers`; false when it is not one.
bool state_slot_key(CommandWindow& window, int key, Qt::KeyboardModifiers modifiers);
