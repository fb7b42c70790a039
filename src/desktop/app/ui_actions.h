// What the desktop program's commands do beyond one core call: the file dialogs and boxes
// around tapes, snapshots and screenshots, the start-up sequence, the dialogs of the Options and
// Tools menus, and the shut-down of devices.
//
//   if (!ui_startup(window)) return 1;   // settings, ROMs, display, sound, joysticks, reset
//   ui_quick_save();                     // F11
//   ui_release_devices();                // at exit
#pragma once

#include "machine/front_end.h"

class MainWindow;

// The start-up sequence after the main window exists; false when the program must end.
bool ui_startup(MainWindow& window);

void ui_load_tape();
// Unload tape; a failed write-back keeps the tape and says so.
void ui_unload_tape();
void ui_save_screenshot();
void ui_save_snapshot();
void ui_restore_snapshot();
void ui_quick_load();
void ui_quick_save();
void ui_quick_screenshot();

// Opens the dialog of an Options or Tools command (one instance each).
void ui_open_dialog(MainWindow& window, int id);
// Brings an open dialog up to date.
void ui_refresh_dialog(FrontEndView view);
void ui_close_dialogs();

// Settings saved with the zoom taken from the window's picture size.
void settings_save_from_window(MainWindow& window);
// Audio device and joysticks released at exit.
void ui_release_devices();
