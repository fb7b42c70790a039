// What the desktop program's commands do beyond one core call: the file dialogs, notices and
// boxes around tapes, snapshots and screenshots, the start-up sequence, the dialogs of the
// Options and Tools menus, and the shut-down of devices.
//
//   if (!ui_startup(window, command)) return 1;   // settings, ROMs, display, sound, reset, FILE
//   ui_quick_save(window);                        // F11: the file's name in the status bar
//   ui_release_devices();                         // at exit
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
void ui_save_screenshot(MainWindow& window);
void ui_save_snapshot(MainWindow& window);
void ui_restore_snapshot(MainWindow& window);
void ui_quick_load(MainWindow& window);
void ui_quick_save(MainWindow& window);
void ui_quick_screenshot(MainWindow& window);
// Writes the screenshot: BMP for a name ending in .bmp, PNG (through QImage) otherwise.
bool ui_write_screenshot(const std::string& path);
// A file command's result: a success in the window's status bar, a failure in a box.
void ui_notice(MainWindow& window, const FileBox& box);

// Opens the dialog of an Options or Tools command (one instance each).
void ui_open_dialog(MainWindow& window, int id);
// Brings an open dialog up to date.
void ui_refresh_dialog(FrontEndView view);
void ui_close_dialogs();

// Settings and preferences saved, with the zoom taken from the window's picture size.
void settings_save_from_window(MainWindow& window);
// Audio device and joysticks released at exit.
void ui_release_devices();
