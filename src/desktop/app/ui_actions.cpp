#include "app/ui_actions.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/preferences.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "dialogs/about_box.h"
#include "dialogs/debugger_window.h"
#include "dialogs/file_dialog.h"
#include "dialogs/graphic_keyboard.h"
#include "dialogs/key_sim_dialog.h"
#include "dialogs/keymap_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/tape_dialog.h"
#include "machine/config.h"
#include "machine/scheduler.h"
#include "media/file_box.h"
#include "media/screenshot.h"
#include "media/tape.h"
#include "platform/joystick_sdl.h"
#include "platform/qt_text.h"
#include "platform/sound_sdl.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/screenshot_quick.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "text/messages.h"
#include "widgets/screen_view.h"

namespace {

// The box a file command ends with: no owner, its title and text, an OK button.
void show_file_box(const FileBox& box)
{
    if (!box.show)
        return;
    QMessageBox message(QMessageBox::Information, QString::fromStdString(file_box_title(box)),
                        QString::fromStdString(file_box_text(box)), QMessageBox::Ok);
    message.exec();
}

// A failed write-back of the tape in the unit: said with message 47 and the tape's path.
void report_tape_write_failure()
{
    QMessageBox::warning(nullptr, ui_text(Msg::warning_caption), QString::fromStdString(message_with(MsgWith::file_write_error, tape.path)));
}

} // namespace

bool ui_startup(MainWindow& window)
{
    const bool settings_read = settings_startup();
    preferences_load();
    window.update_keyboard_mark();
    window.apply_language();
    snapshot_find_last();

    if (!sound_device_open()) {
        // The emulation is then paced by the clock at the device's rate.
        QMessageBox::warning(nullptr, QStringLiteral("Erreur"),
                             QStringLiteral("The audio output could not be opened."));
    }
    joystick_capture();

    window.show();
    window.resize_main_window();
    if (!settings_read)
        about_show(&window);

    RomLoadReport roms = rom_load_images(nullptr);
    if (!roms.usable[0] && !roms.usable[1]) {
        QMessageBox::critical(nullptr, ui_text(Msg::fatal_error_caption),
                              QString::fromStdString(message_with(MsgWith::rom_unusable, roms.message)));
        return false;
    }
    // One image missing: said on the standard error always, and in a box when the machine
    // cannot run the ROM the settings ask for. The box comes from the event loop, so the
    // emulation already runs behind it.
    const int wanted = config.rom_version != 0 ? 1 : 0;
    if (!roms.message.empty())
        std::fprintf(stderr, "tarvik: %s\n", roms.message.c_str());
    if (!roms.usable[wanted]) {
        const int usable = 1 - wanted;
        config.rom_version = usable;
        const QString notice = QString::fromStdString(message_only_one_rom(kRomNames[usable], roms.message));
        QTimer::singleShot(0, &window, [notice] { QMessageBox::warning(nullptr, ui_text(Msg::warning_caption), notice); });
    }

    window.start_timer();
    hard_reset();
    window.update_tape_menu();
    window.update_pause_mark();
    window.status_update();
    return true;
}

void ui_load_tape()
{
    std::string name = tape.path;
    tape_flush();
    if (tape.mounted && !tape_unload()) {
        report_tape_write_failure();
        return;
    }
    if (file_dialog(FileKind::tape, name) != 0)
        return;   // cancelled: the unit stays empty
    if (!tape_load_path(name.c_str()))
        report_tape_write_failure();
}

void ui_unload_tape()
{
    if (!tape_unload())
        report_tape_write_failure();
}

void ui_save_screenshot()
{
    std::string name = start_dir + "tarvik.bmp";
    if (file_dialog(FileKind::screenshot, name) != 0)
        return;
    FileBox box = file_box_detail(Msg::screenshot_saved, name);
    if (!screenshot_write(name.c_str()))
        box = file_box_message(Msg::screenshot_error, MsgWith::file_write_error, name);
    show_file_box(box);
}

void ui_save_snapshot()
{
    std::string name = start_dir + "tarvik.mrx";
    if (file_dialog(FileKind::snapshot, name) != 0)
        return;
    show_file_box(snapshot_save_as_path(name.c_str()));
}

void ui_restore_snapshot()
{
    std::string name = start_dir + "tarvik.mrx";
    if (file_dialog(FileKind::snapshot, name) != 0)
        return;
    FileBox box = snapshot_open_path(name.c_str());
    screen_redraw();
    show_file_box(box);
}

// F8, F11 and F12 keep the machine stopped until their box is closed.
void ui_quick(FileBox (*operation)())
{
    const int32_t paused = run_state.paused;
    set_pause(1);
    FileBox box = operation();
    screen_redraw();
    show_file_box(box);
    set_pause(paused);
}

void ui_quick_load()
{
    ui_quick(snapshot_quick_load);
}

void ui_quick_save()
{
    ui_quick(snapshot_quick_save);
}

void ui_quick_screenshot()
{
    ui_quick(screenshot_quick_save);
}

void ui_open_dialog(MainWindow& window, int id)
{
    switch (id) {
    case cmd_simulate_keyboard: key_sim_dialog_open(&window); break;
    case cmd_settings: settings_dialog_run(&window); break;
    case cmd_keyboard_mapping: keymap_dialog_open(&window); break;
    case cmd_graphic_keyboard: graphic_keyboard_open(&window); break;
    case cmd_tape_unit: tape_dialog_open(&window); break;
    case cmd_debugger: debugger_window_open(&window); break;
    default: break;
    }
}

void ui_refresh_dialog(FrontEndView view)
{
    switch (view) {
    case FrontEndView::tape_counter: tape_show_counter(); break;
    case FrontEndView::tape_files: tape_show_files(); break;
    case FrontEndView::tape_protection: tape_show_protection(); break;
    case FrontEndView::debugger_window: debugger_window_refresh(); break;
    default: break;
    }
}

void ui_close_dialogs()
{
    keymap_dialog_close();
    graphic_keyboard_close();
    key_sim_dialog_close();
    tape_dialog_close();
    debugger_window_close();
}

void settings_save_from_window(MainWindow& window)
{
    window.zoom_from_window();
    settings_save();
    preferences_save();
}

void ui_release_devices()
{
    printer_close();
    sound_device_close();
    joystick_release();
}
