// What the desktop program's commands do beyond one core call: the file dialogs, notices and
// boxes around tapes, snapshots and screenshots, the start-up sequence, the dialogs of the
// Options and Tools menus, and the shut-down of devices.
//
//   if (!ui_startup(window, command)) return 1;   // settings, ROMs, display, sound, reset, FILE
//   ui_quick_save(window);                        // F11: the file's name in the status bar
//   ui_release_devices(window.machine());         // at exit
#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "machine/front_end.h"
#include "media/file_box.h"
#include "script/script_run.h"

enum class Command;
class QString;
class QWidget;
struct CommandLine;
struct Vg5000;

// How long a notice stays in the status bar, in milliseconds; the first start's tip longer.
constexpr int kNoticeMs = 4000;
constexpr int kTipMs = 30000;

// What the commands need of the main window, which implements it: the commands reach the
// window only through this, and include nothing of it.
class CommandWindow {
public:
    // The parent of the commands' dialogs and boxes.
    virtual QWidget* widget() = 0;
    // The machine the window shows, which the commands work on.
    virtual Vg5000& machine() = 0;
    virtual void apply_language() = 0;
    virtual void update_tape_menu() = 0;
    virtual void update_pause_mark() = 0;
    virtual void update_keyboard_mark() = 0;
    virtual void update_recent_menu() = 0;
    virtual void status_update() = 0;
    virtual void resize_main_window() = 0;
    virtual void set_full_screen(int on) = 0;
    virtual void zoom_from_window() = 0;
    virtual void start_timer() = 0;
    virtual void place_window() = 0;
    // Opens a tape, snapshot or text file; a failure is said in a box.
    virtual bool open_path(const QString& path, bool run) = 0;
    // A short notice in the status bar, gone after `ms` milliseconds.
    virtual void show_notice(const QString& text, int ms = kNoticeMs) = 0;
    // The first start's tip (how to stop a program) in the status bar.
    virtual void show_start_tip() = 0;

protected:
    ~CommandWindow() = default;
};

// The start-up sequence after the main window exists: settings (the system's language on a
// first start), the command line's overrides, sound (its absence said in the status bar), the
// window placed, the ROMs (a box offers to pick one when none is usable), the reset, then the
// command line's file or the offer of a tape's recovery file. No box opens when all is well.
// False when the program must end.
bool ui_startup(CommandWindow& window, const CommandLine& command);
// Runs a Lua script on the machine as it stands (script/script_run.h), the picture brought up
// to date after it; an error or a failed expectation is said on the standard error and in a
// box. Returns the script's result (the caller ends the program when the script asked to).
ScriptResult ui_run_script(CommandWindow& window, const QString& path, const QStringList& args);
// Tools > Run Lua script: the file chooser, then the script on the machine as it stands; its
// end and status in the status bar (vg.exit only ends the script here).
void ui_run_script_file(CommandWindow& window);
bool ui_startup(CommandWindow& window);

// Load tape: the file chooser, then the chosen tape in place of the one in the unit, which a
// cancelled chooser leaves mounted.
void ui_load_tape(Vg5000& m);
// Unload tape; a failed write-back keeps the tape and says so.
void ui_unload_tape(Vg5000& m);
void ui_save_screenshot(CommandWindow& window);
// File > Save state / Load state: the machine's whole state (.tvs) through the file chooser.
void ui_save_state(CommandWindow& window);
void ui_load_state(CommandWindow& window);
void ui_save_snapshot(CommandWindow& window);
void ui_restore_snapshot(CommandWindow& window);
void ui_quick_load(CommandWindow& window);
void ui_quick_save(CommandWindow& window);
void ui_quick_screenshot(CommandWindow& window);
// File > Open (Ctrl+Shift+O): a tape, snapshot or text file, opened by its kind and started.
void ui_open(CommandWindow& window);
// Ctrl+Shift+V: the clipboard's text typed on the machine at once.
void ui_paste(Vg5000& m);
// Writes m's picture: BMP for a name ending in .bmp, PNG (through QImage) otherwise.
bool ui_write_screenshot(const Vg5000& m, const std::string& path);
// A file command's result: a success in the window's status bar, a failure in a box.
void ui_notice(CommandWindow& window, const FileBox& box);

// Opens the dialog of an Options or Tools command (one instance each).
void ui_open_dialog(CommandWindow& window, Command id);
// Brings an open dialog up to date (each shows the machine it was opened on).
void ui_refresh_dialog(FrontEndView view);
void ui_close_dialogs();

// Settings and preferences saved, with the zoom taken from the window's picture size.
void settings_save_from_window(CommandWindow& window);
// Audio device (it stops reading m's sound ring), joysticks and m's printer file released at
// exit.
void ui_release_devices(Vg5000& m);
