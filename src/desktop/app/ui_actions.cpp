#include "app/ui_actions.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/preferences.h"
#include "app/tape_recovery.h"
#include "devices/display.h"
#include "devices/printer.h"
#include "dialogs/about_box.h"
#include "dialogs/box_fit.h"
#include "dialogs/debugger_window.h"
#include "dialogs/file_dialog.h"
#include "dialogs/gamepad_dialog.h"
#include "dialogs/graphic_keyboard.h"
#include "dialogs/key_sim_dialog.h"
#include "dialogs/keymap_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/tape_dialog.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/file_box.h"
#include "media/file_journal.h"
#include "media/file_replace.h"
#include "media/screenshot.h"
#include "media/screenshot_png.h"
#include "media/tape.h"
#include "platform/joystick_sdl.h"
#include "platform/qt_text.h"
#include "platform/sound_sdl.h"
#include "system/machine_state.h"
#include "system/replay_input.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/screenshot_quick.h"
#include "system/settings_file.h"
#include "system/slot_commands.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/screen_view.h"

namespace {

// The box a file command ends with: no owner, its title and text, an OK button; the warning
// icon when the command failed.
void show_file_box(const FileBox& box)
{
    if (!box.show)
        return;
    const bool failed = box.title == Msg::snapshot_error || box.title == Msg::screenshot_error ||
                        box.title == Msg::state_error;
    QMessageBox message(failed ? QMessageBox::Warning : QMessageBox::Information,
                        QString::fromStdString(file_box_title(box)),
                        QString::fromStdString(file_box_text(box)), QMessageBox::Ok);
    box_fit_text(message);
    message.exec();
}

// A failed write-back of the tape in the unit: said with Msg::file_write_error and the tape's path.
void report_tape_write_failure(const Vg5000& m)
{
    QMessageBox::warning(
        nullptr, ui_text(Msg::warning_caption),
        QString::fromStdString(message_with(MsgWith::file_write_error, m.tape.path)));
}

// What the ROM box says: no ROM file at all (a first start) with the places searched one a
// line, else the report of the files found and why they are not usable.
QString rom_box_text(const RomLoadReport& roms)
{
    if (roms.files_found == 0) {
        std::string places;
        for (const std::string& dir : rom_search_dirs(nullptr))
            places += "    " + dir + "\n";
        const std::string names = std::string(kRomFiles[0]) + ", " + kRomFiles[1];
        return QString::fromStdString(message_fields(Msg::rom_none_found, {names, places}));
    }
    return QString::fromStdString(message_with(MsgWith::rom_unusable, roms.message));
}

// Neither image usable: the report, and a button that picks a ROM file, checks it and copies
// it into the user's ROM folder (with a character ROM found beside it). Returns when an image
// is usable (true) or the user gives up.
bool find_a_rom(CommandWindow& window, RomLoadReport& roms)
{
    QString extra;
    while (!roms.usable[0] && !roms.usable[1]) {
        const bool none = roms.files_found == 0;
        QMessageBox box(none ? QMessageBox::Information : QMessageBox::Critical,
                        ui_text(none ? Msg::rom_none_found_caption : Msg::warning_caption),
                        rom_box_text(roms) + extra, QMessageBox::NoButton, window.widget());
        box.setTextFormat(Qt::PlainText);
        box_fit_text(box);
        QPushButton* choose = box.addButton(ui_text(Msg::rom_choose), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Close);
        box.setDefaultButton(choose);
        box.exec();
        if (box.clickedButton() != choose)
            return false;
        const QString path = QFileDialog::getOpenFileName(
            window.widget(), ui_text(Msg::rom_choose).remove("..."), QDir::homePath(),
            QStringLiteral("ROM (*.bin *.BIN *.rom *.ROM);;* (*)"));
        if (path.isEmpty())
            continue;
        std::string said;
        rom_install(path.toUtf8().constData(), said);
        extra = "\n" + QString::fromStdString(said);
        roms = rom_load_images(window.machine(), nullptr);
    }
    return true;
}

// The recovery file a signal left of the settings' tape: offered once the window is up.
void offer_tape_recovery(CommandWindow& window)
{
    const QString original = QString::fromUtf8(window.machine().tape.path);
    const QString copy = tape_recovery_find(original);
    if (copy.isEmpty())
        return;
    QTimer::singleShot(0, window.widget(), [&window, original, copy] {
        const QString question = QString::fromStdString(
            message_fields(Msg::tape_recovery_offer, {original.toStdString(), copy.toStdString()}));
        if (QMessageBox::question(window.widget(), ui_text(Msg::confirm_caption), question) ==
            QMessageBox::Yes)
            window.open_path(copy, false);
    });
}

} // namespace

bool ui_startup(CommandWindow& window)
{
    return ui_startup(window, CommandLine());
}

bool ui_startup(CommandWindow& window, const CommandLine& command)
{
    Vg5000& m = window.machine();
    // Rewrites in place that a kill cut are completed before any file is read.
    file_journal_recover_all(*m.front_end);
    const bool settings_read = settings_startup(m);
    preferences_load();
    // A first start speaks the system's language: French for a French locale, else English.
    if (!settings_read)
        text_language = QLocale::system().name().startsWith(QStringLiteral("fr")) ? 0 : 1;
    if (command.language >= 0)
        text_language = command.language;
    if (command.rom_version >= 0)
        m.config.rom_version = command.rom_version;
    if (command.ram_expansion >= 0) {
        m.config.ram_expansion = command.ram_expansion;
        machine_select_ram(m.machine, m.cpu, m.config);
    }
    window.update_keyboard_mark();
    window.apply_language();
    snapshot_find_last(m);
    slot_commands_startup(m, prefs.state_slot);

    // Without an audio device the emulation is paced by the clock: said, not asked.
    const bool audio = sound_device_open(m.sound_out);
    for (auto it = prefs.pad_maps.cbegin(); it != prefs.pad_maps.cend(); ++it) {
        PadMap map;
        if (pad_map_from_text(it.value().toStdString(), &map))
            joystick_set_pad_map(it.key().toStdString(), map);
    }
    joystick_capture(m);

    window.widget()->show();
    window.resize_main_window(); // once shown, when the menu and status bar have their height
    window.place_window();
    if (!audio)
        window.show_notice(ui_text(Msg::audio_unavailable), 3 * kNoticeMs);

    RomLoadReport roms = rom_load_images(window.machine(), nullptr);
    if (!find_a_rom(window, roms))
        return false;
    // The image the settings ask for missing: said on the standard error and in a box, since
    // the machine then runs the other one; the other image missing is worth no word. The box
    // comes from the event loop, so the emulation already runs behind it.
    const int wanted = m.config.rom_version != 0 ? 1 : 0;
    if (!roms.usable[wanted]) {
        std::fprintf(stderr, "tarvik: %s\n", roms.message.c_str());
        const int usable = 1 - wanted;
        m.config.rom_version = usable;
        const QString notice =
            QString::fromStdString(message_only_one_rom(kRomNames[usable], roms.message));
        QTimer::singleShot(0, window.widget(), [&window, notice] {
            QMessageBox::warning(window.widget(), ui_text(Msg::warning_caption), notice);
        });
    }

    window.start_timer();
    hard_reset(m);
    if (!settings_read)
        window.show_start_tip();
    window.update_tape_menu();
    window.update_pause_mark();
    window.status_update();
    if (command.full_screen)
        window.set_full_screen(1);
    if (!command.record.isEmpty())
        window.record_replay_into(QFileInfo(command.record).absoluteFilePath().toStdString());
    if (!command.file.isEmpty())
        window.open_path(command.file, command.run);
    else
        offer_tape_recovery(window);
    return true;
}

ScriptResult ui_run_script(CommandWindow& window, const QString& path, const QStringList& args)
{
    std::vector<std::string> arguments;
    for (const QString& a : args)
        arguments.push_back(a.toStdString());
    const ScriptResult result = script_run(window.machine(), path.toStdString(), arguments);
    std::fflush(stdout);
    window.status_update();
    if (!result.message.empty()) {
        std::fprintf(stderr, "tarvik: %s\n", result.message.c_str());
        if (!result.exit_asked)
            QMessageBox::warning(window.widget(), ui_text(Msg::warning_caption),
                                 QString::fromStdString(result.message));
    }
    return result;
}

void ui_run_script_file(CommandWindow& window)
{
    std::string name;
    if (file_dialog(FileKind::script, name) != 0)
        return;
    const ScriptResult result = ui_run_script(window, QString::fromStdString(name), {});
    if (result.message.empty() || result.exit_asked)
        window.show_notice(QString::fromStdString(
            message_with(MsgWith::script_ended, std::to_string(result.status))));
}

void ui_load_tape(Vg5000& m)
{
    std::string name = m.tape.path;
    // The tape stays in the unit until another one is chosen: a cancelled chooser keeps it.
    if (file_dialog(FileKind::tape, name) != 0)
        return;
    // Writes the tape in the unit back and unmounts it first.
    if (!input_tape(m, name.c_str()))
        report_tape_write_failure(m);
    else if (m.tape.mounted) {
        // A tape the user chose to keep protected stays so.
        if (preferences_protected(QString::fromUtf8(m.tape.path)))
            tape_set_protected(m.tape, *m.front_end, true);
        preferences_add_recent(prefs.recent, QString::fromStdString(name));
    }
}

void ui_unload_tape(Vg5000& m)
{
    if (!tape_unload(m))
        report_tape_write_failure(m);
}

namespace {

// m's picture as the host sees it: one pixel per 80-column (or 40-column) character pixel.
QImage screenshot_image(const Vg5000& m)
{
    const int step = m.ef9345.pixel_repeat == 2 ? 2 : 3;
    QImage image(kScreenWidth / step, kScreenHeight, QImage::Format_RGB32);
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xFF000000u | (m.screen.pixels[y * kScreenWidth + x * step] & 0xFFFFFF);
    }
    return image;
}

} // namespace

bool ui_write_screenshot(const Vg5000& m, const std::string& path)
{
    if (screenshot_is_bmp_name(path.c_str()))
        return screenshot_write(m.ef9345, m.screen, path.c_str());
    // PNG through Qt, written beside and renamed over, as every file the program writes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!screenshot_image(m).save(&buffer, "PNG"))
        return false;
    const FilePiece piece = {bytes.constData(), static_cast<size_t>(bytes.size())};
    return file_replace(path.c_str(), &piece, 1);
}

void ui_save_screenshot(CommandWindow& window)
{
    std::string name = "tarvik.png";
    if (file_dialog(FileKind::screenshot, name) != 0)
        return;
    if (ui_write_screenshot(window.machine(), name))
        ui_notice(window, file_box_detail(Msg::screenshot_saved, name));
    else
        show_file_box(file_box_message(Msg::screenshot_error, MsgWith::file_write_error, name));
}

void ui_save_state(CommandWindow& window)
{
    std::string name = "tarvik.tvs";
    if (file_dialog(FileKind::state, name) != 0)
        return;
    if (machine_state_save(window.machine(), name.c_str()))
        window.show_notice(QString::fromStdString(message_with(MsgWith::state_saved, name)));
    else
        show_file_box(file_box_message(Msg::state_error, MsgWith::state_not_saved, name));
}

void ui_load_state(CommandWindow& window)
{
    std::string name = "tarvik.tvs";
    if (file_dialog(FileKind::state_open, name) != 0)
        return;
    std::string tape_path;
    const MachineStateResult r = machine_state_load(window.machine(), name.c_str(), &tape_path);
    screen_redraw(window.machine());
    if (r != MachineStateResult::loaded) {
        show_file_box(machine_state_refusal(r, name.c_str(), tape_path));
        return;
    }
    preferences_add_recent(prefs.recent, QString::fromStdString(name));
    window.update_recent_menu();
    ui_notice(window, file_box_detail(Msg::state_error, name));
}

void ui_save_snapshot(CommandWindow& window)
{
    std::string name = "tarvik.mrx";
    if (file_dialog(FileKind::snapshot, name) != 0)
        return;
    ui_notice(window, snapshot_save_as_path(window.machine(), name.c_str()));
}

void ui_restore_snapshot(CommandWindow& window)
{
    const std::string& last = window.machine().last_snapshot;
    std::string name = last.empty() ? "tarvik.mrx" : last;
    if (file_dialog(FileKind::snapshot_open, name) != 0)
        return;
    FileBox box = snapshot_open_path(window.machine(), name.c_str());
    screen_redraw(window.machine());
    if (box.show && box.detail_alone)
        preferences_add_recent(prefs.recent, QString::fromStdString(name));
    window.update_recent_menu();
    ui_notice(window, box);
}

void ui_notice(CommandWindow& window, const FileBox& box)
{
    if (!box.show)
        return;
    // A text of its own (not the path alone under the title) is a failure: it stays a box.
    if (!box.detail_alone) {
        show_file_box(box);
        return;
    }
    window.show_notice(QString::fromStdString(
        message_fields(Msg::notice_with_detail, {file_box_title(box), box.detail})));
}

// F8, F11 and F12: their result in the status bar, a failure in a box.
void ui_quick(CommandWindow& window, FileBox (*operation)(Vg5000&))
{
    Vg5000& m = window.machine();
    const bool paused = m.run_state.paused;
    set_pause(m.run_state, *m.front_end, true);
    FileBox box = operation(m);
    // In full screen the core asks for no box; the result is said over the picture instead,
    // a failure included (the quick keys never stop the game for a box there).
    if (m.display.full_screen && !box.detail.empty()) {
        box.show = 1;
        if (!box.detail_alone) {
            window.show_notice(QString::fromStdString(file_box_title(box)));
            box.show = 0;
        }
    }
    screen_redraw(m);
    ui_notice(window, box);
    set_pause(m.run_state, *m.front_end, paused);
}

void ui_quick_load(CommandWindow& window)
{
    ui_quick(window, snapshot_quick_load);
}

void ui_quick_save(CommandWindow& window)
{
    ui_quick(window, snapshot_quick_save);
}

void ui_quick_screenshot(CommandWindow& window)
{
    ui_quick(window, screenshot_quick_save);
}

void ui_open(CommandWindow& window)
{
    QString& folder = file_dialog_last_folders()[QStringLiteral("open")];
    const QString path = QFileDialog::getOpenFileName(
        window.widget(), ui_text(Msg::menu_open).remove(QStringLiteral("...")),
        folder.isEmpty() ? QDir::homePath() : folder,
        QStringLiteral("TARVIK (*.k7 *.K7 *.wav *.WAV *.flac *.FLAC *.mrx *.MRX *.tvs *.TVS "
                       "*.txt *.TXT "
                       "*.bas *.BAS);;* (*)"));
    if (path.isEmpty())
        return;
    folder = QFileInfo(path).absolutePath();
    window.open_path(path, true);
}

void ui_paste(Vg5000& m)
{
    key_sim_type_clipboard(m);
}

void ui_open_dialog(CommandWindow& window, Command id)
{
    Vg5000& m = window.machine();
    switch (id) {
    case Command::simulate_keyboard:
        key_sim_dialog_open(window.widget(), m);
        break;
    case Command::settings:
        settings_dialog_run(window.widget(), m);
        break;
    case Command::keyboard_mapping:
        keymap_dialog_open(window.widget(), m.key_map);
        break;
    case Command::gamepads:
        gamepad_dialog_open(window.widget());
        break;
    case Command::graphic_keyboard:
        graphic_keyboard_open(window.widget(), m);
        break;
    case Command::tape_unit:
        tape_dialog_open(window.widget(), m);
        break;
    case Command::debugger:
        debugger_window_open(window.widget(), m);
        break;
    default:
        break;
    }
}

void ui_refresh_dialog(FrontEndView view)
{
    switch (view) {
    case FrontEndView::tape_counter:
        tape_show_counter();
        break;
    case FrontEndView::tape_files:
        tape_show_files();
        break;
    case FrontEndView::tape_protection:
        tape_show_protection();
        break;
    case FrontEndView::debugger_window:
        debugger_window_refresh();
        break;
    default:
        break;
    }
}

void ui_close_dialogs()
{
    keymap_dialog_close();
    gamepad_dialog_close();
    graphic_keyboard_close();
    key_sim_dialog_close();
    tape_dialog_close();
    debugger_window_close();
}

void settings_save_from_window(CommandWindow& window)
{
    window.zoom_from_window();
    settings_save(window.machine());
    preferences_save();
}

void ui_release_devices(Vg5000& m)
{
    printer_close(m.printer_port, *m.front_end);
    sound_device_close(m.sound_out);
    joystick_release(m);
}
