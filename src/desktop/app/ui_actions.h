// What the desktop program's commands do beyond one core call: the file dialogs and boxes
// around tapes, snapshots and screenshots, the start-up sequence, the dialogs of the Options and
// Tools menus, and the shut-down of devices.
//
//   if (!ui_startup(window)) return 1;   // settings, ROMs, display, sound, joysticks, reset
//   ui_quick_save();                     // F11
//   ui_release_devices();                // at exit
#pragma once

#include <string>

#include "machine/front_end.h"
#include "media/file_box.h"

class MainWindow;
struct CommandLine;

// The start-up sequence after the main window exists: settings (the system's language on a
// first start), the command line's overrides, sound (its absence said in the status bar), the
// window placed, the ROMs (a box offers to pick one when none is usable), the reset, then the
// command line's file or the offer of a tape's recovery file. No box opens when all is well.
// False when the program must end.
bool ui_startup(MainWindow& window, const CommandLine& command);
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
// Writes the screenshot: BMP for a name ending in .bmp, PNG (through QImage) otherwise.
bool ui_write_screenshot(const std::string& path);
// A file command's result: a success in the status bar, a failure in a box.
void ui_notice(const FileBox& box);

// Greys the commands whose dialogs are not available, enables the others.
void ui_enable_dialog_commands(MainWindow& window);
// A dialog opened or closed: the menu's dialog commands are brought up to date (after the
// current event, so that the dialog's own state has settled).
void ui_dialog_commands_changed();
// Opens the dialog of an Options or Tools command (one instance each).
void ui_open_dialog(MainWindow& window, int id);
// Brings an open dialog up to date.
void ui_refresh_dialog(FrontEndView view);
void ui_close_dialogs();

// Settings saved with the zoom taken from the window's picture size.
void settings_save_from_window(MainWindow& window);
// Audio device and joysticks released at exit.
void ui_release_devices();
