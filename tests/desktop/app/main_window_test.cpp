// The real main window on the offscreen platform: menu texts, shortcuts, keys reaching the
// keyboard matrix, the status bar and its notices, warnings, a first start without boxes and the
// zoom arithmetic.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/ui_actions.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "dialogs/debugger_window.h"
#include "dialogs/graphic_keyboard.h"
#include "dialogs/help_window.h"
#include "dialogs/key_sim_dialog.h"
#include "dialogs/keymap_dialog.h"
#include "dialogs/tape_dialog.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/desktop_fixture.h"
#include "support/modal_boxes.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/screen_view.h"

namespace {

class MainWindowTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        start_machine();
    }
    QString menu_text(Command id) { return window_->action(id)->text(); }
};

TEST_F(MainWindowTest, MenuTextsFollowTheLanguage)
{
    struct Case {
        int language;
        const char* file;
        const char* load;
        const char* pause;
        const char* help;
    };
    const Case cases[] = {
        {0, "&Fichier", "Charger cassette...", "Pause processeur        Pause", "&Aide"},
        {1, "&File", "Load tape...", "Processor pause   Pause", "&Help"},
    };
    for (const Case& c : cases) {
        text_language = c.language;
        window_->apply_language();
        EXPECT_EQ(window_->popup(0)->title(), QString::fromUtf8(c.file));
        EXPECT_EQ(menu_text(Command::load_tape), QString::fromUtf8(c.load));
        EXPECT_EQ(menu_text(Command::pause), QString::fromUtf8(c.pause));
        EXPECT_EQ(window_->popup(menu_help)->title(), QString::fromUtf8(c.help));
        EXPECT_TRUE(window_->windowTitle().startsWith("TARVIK "));
        // Qt's own dialogs (file chooser, standard buttons) speak the same language, when the
        // system has Qt's French texts.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm")) {
            const bool english = QCoreApplication::translate("QFileDialog", "&Open") == "&Open";
            EXPECT_EQ(english, c.language == 1);
        }
    }
    // File, Machine and View menu order, separators, File > Recent, File > State slots and
    // File > Save BASIC listing included, and Unload greyed without a tape.
    constexpr int separator = -1, recent = -2, state_slots = -3, save_listing = -4;
    auto id = [](Command c) { return static_cast<int>(c); };
    const auto ids = [&](int menu) {
        QList<int> list;
        for (QAction* a : window_->popup(menu)->actions())
            list << (a->isSeparator()                    ? separator
                     : a->objectName() == "save_listing" ? save_listing
                     : a->menu() ? (a->menu()->objectName() == "stateslots" ? state_slots : recent)
                                 : a->data().toInt());
        return list;
    };
    EXPECT_EQ(ids(menu_file), (QList<int>{id(Command::open),
                                          id(Command::load_tape),
                                          id(Command::unload_tape),
                                          id(Command::simulate_keyboard),
                                          id(Command::paste),
                                          separator,
                                          save_listing,
                                          id(Command::save_screenshot),
                                          id(Command::save_state),
                                          id(Command::load_state),
                                          id(Command::save_snapshot),
                                          id(Command::restore_snapshot),
                                          recent,
                                          state_slots,
                                          separator,
                                          id(Command::record_replay),
                                          id(Command::stop_recording),
                                          id(Command::take_over),
                                          separator,
                                          id(Command::exit)}));
    EXPECT_EQ(ids(menu_machine), (QList<int>{id(Command::pause), id(Command::init_program),
                                             id(Command::hard_reset), id(Command::rewind_10)}));
    EXPECT_EQ(ids(menu_view),
              (QList<int>{id(Command::full_screen), separator, id(Command::zoom_1),
                          id(Command::zoom_2), id(Command::zoom_3), separator,
                          id(Command::integer_scaling), id(Command::smooth_picture)}));
    EXPECT_FALSE(window_->action(Command::unload_tape)->isEnabled());
}

TEST_F(MainWindowTest, KeysReachTheMatrixAndShortcutsDoNot)
{
    // PC key A (AZERTY) is VG5000 A: row 1 bit 7.
    QTest::keyPress(window_, Qt::Key_A);
    EXPECT_EQ(machine.ports[0x81] & 0x80, 0);
    QTest::keyRelease(window_, Qt::Key_A);
    EXPECT_EQ(machine.ports[0x81] & 0x80, 0x80);

    // An auto-repeated press is dropped; a key press ends a pause, a shortcut does not.
    set_pause(run_state, *front_end, 1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window_, &repeat);
    EXPECT_TRUE(run_state.paused);
    EXPECT_EQ(machine.ports[0x81] & 0x80, 0x80);
    QTest::keyClick(window_, Qt::Key_PageDown);
    EXPECT_TRUE(run_state.paused);
    QTest::keyPress(window_, Qt::Key_Z);
    EXPECT_FALSE(run_state.paused);
    QTest::keyRelease(window_, Qt::Key_Z);
}

TEST_F(MainWindowTest, ShortcutsReachTheirOperations)
{
    // Pause toggles, with the menu's check mark and the sign over the picture.
    QTest::keyClick(window_, Qt::Key_Pause);
    EXPECT_TRUE(run_state.paused);
    EXPECT_TRUE(window_->action(Command::pause)->isChecked());
    EXPECT_TRUE(window_->pause_sign_shown());
    EXPECT_EQ(window_->notice(), QString::fromUtf8(message_text(Msg::pause_sign)));
    QTest::keyClick(window_, Qt::Key_Pause);
    EXPECT_FALSE(run_state.paused);
    EXPECT_FALSE(window_->action(Command::pause)->isChecked());
    EXPECT_FALSE(window_->pause_sign_shown());
    EXPECT_EQ(window_->notice(), QString());

    // Escape leaves the running program alone in a window; Ctrl+Shift+R (Machine > Reset
    // program) restarts it at the restart vector.
    cpu.PC = 0x1234;
    QTest::keyClick(window_, Qt::Key_Escape);
    EXPECT_EQ(cpu.PC, 0x1234);
    QTest::keyClick(window_, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cpu.PC, 0x0033);

    // F1 holds the mono view until any key is released.
    QTest::keyPress(window_, Qt::Key_F1);
    EXPECT_TRUE(ef9345.mono_view);
    QTest::keyRelease(window_, Qt::Key_F1);
    EXPECT_FALSE(ef9345.mono_view);

    // Page Up twice enters full screen once; Page Down leaves it. Alt+Enter toggles it, with
    // the View menu's check mark; Escape leaves it.
    QTest::keyClick(window_, Qt::Key_PageUp);
    QTest::keyClick(window_, Qt::Key_PageUp);
    EXPECT_TRUE(display.full_screen);
    QTest::keyClick(window_, Qt::Key_PageDown);
    EXPECT_FALSE(display.full_screen);
    QTest::keyClick(window_, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(display.full_screen);
    EXPECT_TRUE(window_->action(Command::full_screen)->isChecked());
    QTest::keyClick(window_, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(display.full_screen);
    QTest::keyClick(window_, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_TRUE(display.full_screen);
    QTest::keyClick(window_, Qt::Key_Escape);
    EXPECT_FALSE(display.full_screen);
    EXPECT_FALSE(window_->action(Command::full_screen)->isChecked());
    EXPECT_EQ(cpu.PC, 0x0033) << "Escape in full screen only leaves it";

    // F12 and F11 write the numbered files and say so in the status bar, without a box;
    // F8 restores the snapshot.
    Modals boxes = closing_boxes([&] { QTest::keyClick(window_, Qt::Key_F12); });
    EXPECT_TRUE(QFile::exists(dir_.filePath("tarvik01.png")));
    EXPECT_EQ(boxes.texts.size(), 0);
    EXPECT_TRUE(window_->notice().endsWith("tarvik01.png")) << window_->notice().toStdString();
    machine.ram[0x100] = 0x5A;
    boxes = closing_boxes([&] { QTest::keyClick(window_, Qt::Key_F11); });
    EXPECT_TRUE(QFile::exists(dir_.filePath("tarvik01.mrx")));
    EXPECT_EQ(boxes.texts.size(), 0);
    EXPECT_TRUE(window_->notice().endsWith("tarvik01.mrx"));
    machine.ram[0x100] = 0x00;
    closing_boxes([&] { QTest::keyClick(window_, Qt::Key_F8); });
    EXPECT_EQ(machine.ram[0x100], 0x5A);
    EXPECT_FALSE(run_state.paused);

    // In full screen F11 still saves a snapshot and says so over the picture, where there is
    // no status bar; in English without a space before the colon.
    text_language = 1;
    window_->apply_language();
    window_->set_full_screen(1);
    boxes = closing_boxes([&] { QTest::keyClick(window_, Qt::Key_F11); });
    EXPECT_TRUE(QFile::exists(dir_.filePath("tarvik02.mrx")));
    EXPECT_TRUE(display.full_screen);
    EXPECT_TRUE(window_->picture_notice().startsWith("New snapshot saved: "))
        << window_->picture_notice().toStdString() << "/" << window_->notice().toStdString();
    QTest::keyClick(window_, Qt::Key_Escape);
    EXPECT_EQ(window_->picture_notice(), QString());
    QTest::keyClick(window_, Qt::Key_F12);
    EXPECT_TRUE(window_->notice().startsWith("New screenshot saved: "))
        << window_->notice().toStdString();
}

TEST_F(MainWindowTest, CtrlShiftCommandsAreTheProgramsAndCtrlLettersTheMachines)
{
    // Ctrl+V is the machine's CTRL+V; Ctrl+Shift+V types the clipboard at once, no dialog.
    constexpr int kCtrl = 0, kV = 51;
    const auto down = [](int index) {
        const uint8_t code = kKeyMatrixCodes[index];
        return (machine.ports[0x80 + (code >> 4)] & (1u << (code & 7))) == 0;
    };
    QTest::keyPress(window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(down(kCtrl) && down(kV));
    QTest::keyRelease(window_, Qt::Key_V, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("PRINT 1\n"));
    QTest::keyClick(window_, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
    EXPECT_EQ(key_sim_total(key_sim), 8);
    EXPECT_FALSE(key_sim_dialog_is_open());
    EXPECT_FALSE(down(kV));
    key_sim_stop(key_sim, run_state, machine);
    // Ctrl+Shift+1, 2, 3 (by place): the picture at 100, 200 and 300 %.
    for (int zoom : {1, 3, 2}) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier,
                    static_cast<quint32>(1 + zoom + 8), 0, 0, QString());
        QApplication::sendEvent(window_, &e);
        EXPECT_EQ(display.zoom_width, 100 * zoom);
        EXPECT_EQ(display.zoom_height, 100 * zoom);
    }
    // The menus show the keys.
    text_language = 1;
    window_->apply_language();
    EXPECT_TRUE(window_->action(Command::paste)->text().endsWith("\tCtrl+Shift+V"));
    EXPECT_TRUE(window_->action(Command::open)->text().endsWith("\tCtrl+Shift+O"));
    EXPECT_TRUE(window_->action(Command::exit)->text().endsWith("\tCtrl+Shift+Q"));
    EXPECT_TRUE(window_->action(Command::init_program)->text().endsWith("\tCtrl+Shift+R"));
}

// A refused snapshot is an error: its box has the warning icon. A notice of the core (a printer
// failure) goes to the status bar without a box.
TEST_F(MainWindowTest, FileBoxesShowTheirKindAndNoticesGoToTheStatusBar)
{
    text_language = 1;
    // F8 on a damaged snapshot, and on a damaged state (a state slot's file): a warning each.
    const struct {
        const char* file;
        Msg title;
    } damaged[] = {{"bad.mrx", Msg::snapshot_error}, {"bad.tvs", Msg::state_error}};
    for (const auto& d : damaged) {
        const QString bad = dir_.filePath(d.file);
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("too short");
        f.close();
        last_snapshot = bad.toStdString();
        std::vector<QMessageBox::Icon> icons;
        const auto icon_of = [&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                icons.push_back(box->icon());
            dialog->done(0);
        };
        Modals boxes = answering_modals(icon_of, [&] { QTest::keyClick(window_, Qt::Key_F8); });
        ASSERT_EQ(boxes.titles.size(), 1) << d.file;
        EXPECT_EQ(boxes.titles[0], QString::fromUtf8(message_text(d.title)));
        EXPECT_TRUE(boxes.texts[0].contains(bad)) << boxes.texts[0].toStdString();
        EXPECT_EQ(icons, std::vector<QMessageBox::Icon>{QMessageBox::Warning}) << d.file;
    }

    front_end_post_notice(*front_end, MsgWith::printer_failed, "/tmp/x: No space left on device");
    QTest::qWait(20);
    EXPECT_EQ(window_->notice(), "The printer could not write: /tmp/x: No space left on device");
}

TEST_F(MainWindowTest, EveryDialogCommandOpensItsDialog)
{
    text_language = 1;
    window_->apply_language();
    // The modeless ones, once each however often their command runs.
    struct Modeless {
        Command id;
        bool (*is_open)();
        void (*close)();
    };
    // clang-format off
    const Modeless modeless[] = {
        {Command::simulate_keyboard, key_sim_dialog_is_open, key_sim_dialog_close},
        {Command::keyboard_mapping, keymap_dialog_is_open, keymap_dialog_close},
        {Command::graphic_keyboard, graphic_keyboard_is_open, graphic_keyboard_close},
        {Command::tape_unit, tape_dialog_is_open, tape_dialog_close},
        {Command::debugger, debugger_window_is_open, debugger_window_close},
    };
    // clang-format on
    for (const Modeless& m : modeless) {
        window_->run_command(m.id);
        window_->run_command(m.id);
        EXPECT_TRUE(m.is_open()) << static_cast<int>(m.id);
        m.close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(m.is_open()) << static_cast<int>(m.id);
    }
    // F9 opens the debugger as its command does.
    QTest::keyClick(window_, Qt::Key_F9);
    EXPECT_TRUE(debugger_window_is_open());
    debugger_window_close();

    // The modal ones, and the help window.
    Modals settings_box = closing_boxes([&] { window_->run_command(Command::settings); });
    EXPECT_EQ(settings_box.titles, QStringList{"TARVIK - Settings"});
    Modals about = closing_boxes([&] { window_->run_command(Command::about); });
    EXPECT_EQ(about.titles, QStringList{"About TARVIK"});
    window_->run_command(Command::help);
    window_->run_command(Command::help);
    const QList<HelpWindow*> help = window_->findChildren<HelpWindow*>();
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0]->list()->count(), 227); // the English help, line by line
    EXPECT_EQ(help[0]->windowTitle(), "TARVIK - Help");
}

TEST_F(MainWindowTest, StatusBarShowsMachineAndTape)
{
    text_language = 1;
    window_->status_update();
    EXPECT_EQ(window_->status_text(0), "VG5000 v1.1  16K  4000kHz");
    EXPECT_EQ(window_->status_text(1), "");
    EXPECT_EQ(window_->status_text(3), "4000 kHz");
    EXPECT_EQ(window_->status_text(4), "Keys: characters");
    window_->run_command(Command::keyboard_mode);
    EXPECT_EQ(window_->status_text(4), "Keys: positions");

    // 1300 bytes at position 600, write-enabled, from game.k7.
    QFile k7(dir_.filePath("game.k7"));
    ASSERT_TRUE(k7.open(QIODevice::WriteOnly));
    k7.write(QByteArray(1300, '\0'));
    k7.close();
    ASSERT_TRUE(tape_load_path(vg5000, dir_.filePath("game.k7").toUtf8().constData()));
    tape.write_protected = false;
    tape_set_position(vg5000, 600);
    window_->status_update();
    EXPECT_EQ(window_->status_text(1), "0001/0002");
    EXPECT_EQ(window_->status_text(2), "(W) game.k7");
    EXPECT_TRUE(window_->action(Command::unload_tape)->isEnabled());
}

TEST_F(MainWindowTest, SecondWarningWhileOneIsShownIsDropped)
{
    text_language = 1;
    Modals seen;
    QTimer poster;
    bool posted_second = false;
    // Once the first box is up, post a second warning; then close the first.
    QObject::connect(&poster, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.texts << box->text();
        if (!posted_second) {
            posted_second = true;
            front_end_post_warning(*front_end, Msg::tape_write_protected);
            QTest::qWait(30);
            EXPECT_TRUE(window_->warning_showing());
        }
        box->done(0);
    });
    poster.start(10);
    front_end_post_warning(*front_end, Msg::end_of_tape);
    QTest::qWait(300);
    poster.stop();
    ASSERT_EQ(seen.texts.size(), 1);
    EXPECT_TRUE(seen.texts[0].startsWith(QString::fromUtf8(message_text(22))));
    EXPECT_TRUE(seen.texts[0].endsWith(QString::fromUtf8(message_text(16))));
    EXPECT_FALSE(window_->warning_showing());
}

TEST_F(MainWindowTest, QuittingWithRecordingsThatCannotBeWrittenAsks)
{
    // A tape recorded on, whose file lies in a directory that no longer exists.
    const QString k7 = dir_.filePath("gone/game.k7");
    QDir(dir_.path()).mkdir("gone");
    QFile f(k7);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(tape_load_path(vg5000, k7.toUtf8().constData()));
    QDir(dir_.filePath("gone")).removeRecursively();
    tape.modified = true;
    window_->show();

    Modals asked = answering_modals(replying(QMessageBox::Cancel), [&] { window_->close(); });
    ASSERT_EQ(asked.texts.size(), 1);
    EXPECT_TRUE(asked.texts[0].endsWith(k7));
    EXPECT_TRUE(window_->isVisible()) << "Cancel keeps the program running";
    EXPECT_TRUE(tape.modified);

    asked = answering_modals(replying(QMessageBox::Ignore), [&] { window_->close(); });
    EXPECT_EQ(asked.texts.size(), 1);
    EXPECT_FALSE(window_->isVisible());
    tape.modified = false;
}

TEST_F(MainWindowTest, ZoomSizesThePictureAndAResizedWindowIsItsZoom)
{
    window_->show();
    struct Case {
        int zoom_w, zoom_h, picture_w, picture_h;
    };
    const Case cases[] = {
        {100, 100, 336, 270}, {250, 100, 840, 270}, {100, 101, 336, 273}, {200, 200, 672, 540}};
    for (const Case& c : cases) {
        display.zoom_width = c.zoom_w;
        display.zoom_height = c.zoom_h;
        window_->resize_main_window();
        QTest::qWait(20);
        EXPECT_EQ(window_->view()->width(), c.picture_w) << c.zoom_w;
        EXPECT_EQ(window_->view()->height(), c.picture_h) << c.zoom_h;
    }
    // A window resized by hand to a 672 x 540 picture is stored as 200 % x 200 %.
    display.zoom_width = display.zoom_height = 100;
    window_->resize_main_window();
    QTest::qWait(20);
    window_->resize(window_->width() + 336, window_->height() + 270);
    QTest::qWait(20);
    window_->zoom_from_window();
    EXPECT_EQ(display.zoom_width, 200);
    EXPECT_EQ(display.zoom_height, 200);
}

TEST(DesktopStartup, FirstStartOpensNoBox)
{
    const std::string roms = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(roms);
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(QFile::link(QString::fromStdString(shared_path("roms")), dir.filePath("roms")));
    auto* window = new MainWindow(vg5000);
    bool started = false;
    Modals boxes = closing_boxes([&] { started = ui_startup(*window); });
    EXPECT_TRUE(started);
    // No About box, and no word about the missing BASIC 1.0 while 1.1 runs.
    EXPECT_EQ(boxes.titles, QStringList{});
    EXPECT_EQ(config.rom_version, 1);
    window->close();
    delete window;
    EXPECT_TRUE(QFile::exists(dir.filePath("tarvik.ini")));
    QDir::setCurrent(saved);
}

TEST_F(MainWindowTest, AboutBoxAndSettingsSayWhichFontIsInUse)
{
    text_language = 1;
    window_->apply_language();
    // The texts of every label of the settings dialog and the About box, each closed.
    auto labels_of = [&](Command command) {
        QStringList texts;
        answering_modals(
            [&texts](QDialog* d) {
                for (const QLabel* l : d->findChildren<QLabel*>())
                    texts << l->text();
                d->done(0);
            },
            [&] { window_->run_command(command); });
        return texts;
    };
    for (bool rom : {false, true}) {
        static uint8_t image[kChargenSize]; // any bytes: only the source is shown
        ef9345_set_chargen(ef9345, ef9345_charsets, render_tracking, rom ? image : nullptr);
        const QString line =
            rom ? "Characters: EF9345 ROM (charset.rom)" : "Characters: built-in font";
        EXPECT_TRUE(labels_of(Command::settings).contains(line)) << rom;
        EXPECT_TRUE(labels_of(Command::about).contains(line)) << rom;
    }
    ef9345_set_chargen(ef9345, ef9345_charsets, render_tracking, nullptr);
}

} // namespace
