// The keyboard mapping dialog: a modeless window with a button for each VG5000 key and each
// joystick direction and button 1, drawn with the key pictures. Clicking a key selects it
// (shown with its key-down picture) and shows its matrix code, the PC key code assigned to
// it and that PC key's name; pressing a PC key then assigns that PC key to it, at once, after
// asking whether the key that already had it may lose it. "Default values" puts the default
// map back and deletes tarvik.key; OK writes tarvik.key when the map differs from the
// defaults; Cancel closes and leaves the changes in memory until the next keymap_load, and so
// do Escape, the title-bar button and the window manager's close (Alt+F4). Keys pressed while
// the dialog is active never reach the emulated keyboard; Alt, the system keys and what is
// pressed with them are never assigned; the function keys and the program's shortcuts are
// refused with the dialog's warning.
//
// Functions: keymap_dialog_open, keymap_dialog_is_open, keymap_dialog_close,
// keymap_dialog_texts, keymap_dialog_window.
//
//   keymap_dialog_open(main_window, m.key_map);   // or puts the open one back to its start
//   if (keymap_dialog_is_open())
//       keymap_dialog_close();         // as Cancel: nothing written
#pragma once

class QWidget;
struct KeyMap;

// Opens the dialog on `map` (which outlives it) when it is closed, then (re)initialises it:
// texts in the current language, no key selected, information fields empty, Settings and
// Keyboard mapping greyed.
void keymap_dialog_open(QWidget* parent, KeyMap& map);
bool keymap_dialog_is_open();
// Closes the open dialog without writing the key file.
void keymap_dialog_close();
// The initialisation of keymap_dialog_open, on the open dialog (nothing when closed).
void keymap_dialog_texts();
// Fills the three information fields for key index (0-74): matrix code "%02x", PC key code
// "%03x", the PC key's name; an index < 0 empties them. Nothing when the dialog is closed.
// The open dialog, nullptr while closed. Its controls are named after their numbers: key
// buttons "400" to "474", edits "501" to "503", push buttons "1" (OK), "2" and "4", texts and
// groups "500", "510", "511", "520", "530", "540".
QWidget* keymap_dialog_window();
