#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "app/open_file.h"
#include "app/preferences.h"
#include "app/run_loop.h"
#include "app/save_listing.h"
#include "app/state_slot_menu.h"
#include "app/tape_recovery.h"
#include "app/ui_actions.h"
#include "devices/display.h"
#include "devices/key_queue.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "devices/sound_out.h"
#include "dialogs/about_box.h"
#include "dialogs/box_fit.h"
#include "dialogs/dialog_events.h"
#include "dialogs/file_dialog.h"
#include "dialogs/help_window.h"
#include "dialogs/key_sim_dialog.h"
#include "dialogs/keymap_dialog.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "media/file_replace.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "platform/host_key_names.h"
#include "platform/joystick_sdl.h"
#include "platform/pc_keys_qt.h"
#include "platform/qt_text.h"
#include "system/key_wiring.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "text/version.h"
#include "widgets/screen_view.h"

namespace {

// Right edges of the status bar's parts 0-2; part 3 runs to the right border, part 4 is empty.
constexpr int kStatusRightEdges[3] = {180, 270, 650};

// The menu bar without its Alt-key navigation: a plain Alt tap would otherwise take the
// keyboard from the emulated machine in the middle of typing. The menus stay on the mouse, on
// F10 and on the letters underlined in their titles (with Alt).
class NoAltTapStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// A menu, a popup or a modal dialog has the keyboard: nothing of it is for the machine.
bool keyboard_taken()
{
    return QApplication::activePopupWidget() != nullptr ||
           QApplication::activeModalWidget() != nullptr;
}

// Qt's own texts (file chooser, standard buttons) in the program's language.
void install_qt_translation(int language)
{
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (language == 1)
        return; // Qt speaks English by itself
    auto* translator = new QTranslator;
    if (translator->load(QStringLiteral("qtbase_fr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

// The front-end operations the core calls, routed to the main window (their user pointer).
MainWindow* window_of(void* user)
{
    return static_cast<MainWindow*>(user);
}
void hook_present(void* user)
{
    // The rows drawn again in the frame just finished (the renderer skips the rows whose
    // inputs did not change); the view also compares them with what it shows.
    MainWindow* window = window_of(user);
    window->view()->present(ef9345_frame_changes(window->machine().render_tracking));
}
void hook_status(void* user)
{
    window_of(user)->status_update();
}
void hook_warning(void* user, Msg n)
{
    window_of(user)->post_warning(n);
}
void hook_refresh(void* user, FrontEndView v)
{
    MainWindow* window = window_of(user);
    switch (v) {
    case FrontEndView::pause_mark:
        window->update_pause_mark();
        break;
    case FrontEndView::tape_menu:
        window->update_tape_menu();
        break;
    case FrontEndView::window_size:
        window->resize_main_window();
        break;
    default:
        ui_refresh_dialog(v);
        break;
    }
}
void hook_notice(void* user, MsgWith n, const char* detail)
{
    const QString text = QString::fromStdString(message_with(n, detail ? detail : ""));
    MainWindow* window = window_of(user);
    QMetaObject::invokeMethod(
        window, [window, text] { window->show_notice(text); }, Qt::QueuedConnection);
}
FrontEndAnswer hook_ask(void* user, MsgWith n, const char* detail)
{
    MainWindow* window = window_of(user);
    // Closing for a signal asks nothing: no answer, the caller keeps what it would have asked
    // about (a recording goes to its recovery file).
    if (window->asks_nothing())
        return FrontEndAnswer::none;
    const QString question = QString::fromStdString(message_with(n, detail ? detail : ""));
    // No is the default: a key pressed by chance writes nothing.
    return QMessageBox::question(window, ui_text(Msg::confirm_caption), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes
               ? FrontEndAnswer::yes
               : FrontEndAnswer::no;
}

} // namespace

MainWindow::MainWindow(Vg5000& machine) : machine_(machine)
{
    // The help texts and the icon are compiled into the desktop library: a static library's
    // resources are registered only when asked.
    Q_INIT_RESOURCE(tarvik);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarvik.svg")));
    view_ = new ScreenView(machine_.screen, machine_.ef9345, this);
    setCentralWidget(view_);
    view_->setFocus();
    view_->installEventFilter(this);
    build_menu();
    auto* style = new NoAltTapStyle;
    style->setParent(menuBar());
    menuBar()->setStyle(style);

    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    int left = 0;
    for (int i = 0; i < 5; ++i) {
        parts_[i] = new QLabel(bar);
        parts_[i]->setFrameShape(QFrame::Panel);
        parts_[i]->setFrameShadow(QFrame::Sunken);
        if (i < 3) {
            parts_[i]->setFixedWidth(kStatusRightEdges[i] - left);
            left = kStatusRightEdges[i];
        }
        bar->addWidget(parts_[i], i == 3 ? 1 : 0);
    }
    parts_[4]->setObjectName(QStringLiteral("keyboardmode"));

    pause_sign_ = new QLabel(view_);
    pause_sign_->setObjectName(QStringLiteral("pausesign"));
    pause_sign_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 160); padding: 4px 10px; "
                       "font-weight: bold; border-radius: 4px; }"));
    pause_sign_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pause_sign_->move(8, 8);
    pause_sign_->hide();
    // Full screen has no status bar: its notices (snapshot saved, screenshot saved) show here.
    picture_notice_ = new QLabel(view_);
    picture_notice_->setObjectName(QStringLiteral("picturenotice"));
    picture_notice_->setStyleSheet(pause_sign_->styleSheet());
    picture_notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_notice_->hide();
    picture_notice_timer_ = new QTimer(this);
    picture_notice_timer_->setSingleShot(true);
    connect(picture_notice_timer_, &QTimer::timeout, picture_notice_, &QWidget::hide);
    setAcceptDrops(true);

    front_end_ = {this,         hook_present, hook_status, hook_warning,
                  hook_refresh, hook_ask,     hook_notice};
    machine_.front_end = &front_end_;

    DialogEvents& events = dialog_events();
    connect(&events, &DialogEvents::dialog_commands_changed, this,
            &MainWindow::update_dialog_commands);
    connect(&events, &DialogEvents::status_changed, this, &MainWindow::status_update);
    connect(&events, &DialogEvents::language_changed, this, &MainWindow::apply_language);
    connect(&events, &DialogEvents::zoom_changed, this, &MainWindow::resize_main_window);
    connect(&events, &DialogEvents::tape_menu_changed, this, &MainWindow::update_tape_menu);
    connect(&events, &DialogEvents::zoom_wanted, this, &MainWindow::zoom_from_window);
    connect(&events, &DialogEvents::load_tape_wanted, this, [this] { ui_load_tape(machine_); });
    connect(&events, &DialogEvents::keyboard_mode_changed, this,
            &MainWindow::keyboard_mode_changed);

    run_loop_ = new RunLoop(machine_, view_, this);
    connect(run_loop_, &RunLoop::status_changed, this, &MainWindow::status_update);
    apply_picture_options();
}

MainWindow::~MainWindow()
{
    run_loop_->stop();
    if (machine_.front_end == &front_end_)
        machine_.front_end = &kSilentFrontEnd;
}

void MainWindow::add_command(QMenu* menu, Command id)
{
    QAction* a = menu->addAction(QString());
    a->setData(static_cast<int>(id));
    connect(a, &QAction::triggered, this, [this, id] { run_command(id); });
    actions_[id] = a;
}

void MainWindow::build_menu()
{
    QMenuBar* bar = menuBar();
    for (QMenu*& p : popups_)
        p = bar->addMenu(QString());
    // The File menu in groups, a separator between two; File > Recent and the state slots after
    // the snapshots.
    QMenu* file_menu = popups_[menu_file];
    const std::vector<std::vector<Command>> file = {
        {Command::open, Command::load_tape, Command::unload_tape, Command::simulate_keyboard,
         Command::paste},
        {Command::save_screenshot, Command::save_state, Command::load_state, Command::save_snapshot,
         Command::restore_snapshot},
        {Command::exit},
    };
    for (const std::vector<Command>& group : file) {
        if (&group != &file.front())
            file_menu->addSeparator();
        for (Command id : group)
            add_command(file_menu, id);
        if (group.back() == Command::restore_snapshot) {
            recent_ = file_menu->addMenu(QString());
            recent_->setObjectName(QStringLiteral("recent"));
            // Files opened through any command are in it the next time the menu opens.
            connect(file_menu, &QMenu::aboutToShow, this, &MainWindow::update_recent_menu);
            slots_ = state_slot_menu_create(*this, file_menu);
            file_menu->addMenu(slots_);
        }
    }
    add_save_listing_entry(popups_[menu_file], action(Command::save_screenshot), *this);
    for (Command id : {Command::pause, Command::init_program, Command::hard_reset})
        add_command(popups_[menu_machine], id);
    QMenu* view = popups_[menu_view];
    add_command(view, Command::full_screen);
    view->addSeparator();
    for (Command id : {Command::zoom_1, Command::zoom_2, Command::zoom_3})
        add_command(view, id);
    view->addSeparator();
    for (Command id : {Command::integer_scaling, Command::smooth_picture}) {
        add_command(view, id);
        actions_[id]->setCheckable(true);
    }
    QMenu* options = popups_[menu_options];
    add_command(options, Command::settings);
    add_command(options, Command::keyboard_mapping);
    add_command(options, Command::keyboard_mode);
    add_command(options, Command::gamepads);
    options->addSeparator();
    for (Command id :
         {Command::fast_forward, Command::fast_forward_typing, Command::fast_forward_tape}) {
        add_command(options, id);
        actions_[id]->setCheckable(true);
    }
    add_command(popups_[menu_tools], Command::graphic_keyboard);
    add_command(popups_[menu_tools], Command::tape_unit);
    add_command(popups_[menu_tools], Command::debugger);
    add_command(popups_[menu_tools], Command::run_script);
    add_command(popups_[menu_help], Command::help);
    add_command(popups_[menu_help], Command::about);
    actions_[Command::pause]->setCheckable(true);
    actions_[Command::keyboard_mode]->setCheckable(true);
    actions_[Command::full_screen]->setCheckable(true);
    update_keyboard_mark();
    actions_[Command::unload_tape]->setEnabled(false);
    update_dialog_commands();
}

void MainWindow::update_dialog_commands()
{
    const auto apply = [this] {
        const bool keyboard_free = !keymap_dialog_is_open() && !key_sim_dialog_is_open();
        for (Command id : {Command::settings, Command::keyboard_mapping})
            if (QAction* a = action(id))
                a->setEnabled(keyboard_free);
    };
    apply();
    QTimer::singleShot(0, this, apply);
}

QAction* MainWindow::action(Command id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::apply_language()
{
    install_qt_translation(text_language);
    setWindowTitle(QString::fromStdString(message_with(MsgWith::window_title, version_string())));
    recent_->setTitle(ui_text(Msg::menu_recent));
    state_slot_menu_retitle(slots_);
    update_recent_menu();
    pause_sign_->setText(ui_text(Msg::pause_sign));
    pause_sign_->adjustSize();
    // Menus by position, commands by name.
    const Msg popup_messages[kMenuCount] = {Msg::menu_file,    Msg::menu_machine, Msg::menu_view,
                                            Msg::menu_options, Msg::menu_tools,   Msg::menu_help};
    for (int i = 0; i < kMenuCount; ++i)
        popups_[i]->setTitle(ui_text(popup_messages[i]));
    const std::pair<Command, Msg> labels[] = {
        {Command::load_tape, Msg::menu_load_tape},
        {Command::unload_tape, Msg::menu_unload_tape},
        {Command::simulate_keyboard, Msg::menu_simulate_keyboard},
        {Command::save_screenshot, Msg::menu_save_screenshot},
        {Command::save_state, Msg::save_state},
        {Command::load_state, Msg::load_state},
        {Command::save_snapshot, Msg::export_snapshot},
        {Command::restore_snapshot, Msg::import_snapshot},
        {Command::pause, Msg::menu_pause},
        {Command::init_program, Msg::menu_reset_program},
        {Command::hard_reset, Msg::menu_hard_reset},
        {Command::exit, Msg::menu_quit},
        {Command::open, Msg::menu_open},
        {Command::paste, Msg::menu_paste},
        {Command::full_screen, Msg::menu_full_screen},
        {Command::zoom_1, Msg::menu_zoom_100},
        {Command::zoom_2, Msg::menu_zoom_200},
        {Command::zoom_3, Msg::menu_zoom_300},
        {Command::settings, Msg::menu_settings},
        {Command::keyboard_mapping, Msg::menu_keyboard_mapping},
        {Command::keyboard_mode, Msg::keyboard_mode_command},
        {Command::gamepads, Msg::pad_menu},
        {Command::fast_forward, Msg::fast_forward},
        {Command::fast_forward_typing, Msg::fast_forward_typing},
        {Command::fast_forward_tape, Msg::fast_forward_sound_tape},
        {Command::integer_scaling, Msg::integer_scaling},
        {Command::smooth_picture, Msg::smooth_picture},
        {Command::graphic_keyboard, Msg::menu_graphic_keyboard},
        {Command::tape_unit, Msg::menu_tape_unit},
        {Command::debugger, Msg::menu_debugger},
        {Command::run_script, Msg::script_menu},
        {Command::help, Msg::menu_help_contents},
        {Command::about, Msg::menu_about},
    };
    // The keys of the newer commands, shown after a tab (the menu's key column) in the words
    // of the language (Qt's own translation: "Maj" for Shift in French).
    const std::pair<Command, const char*> keys[] = {
        {Command::open, "Ctrl+Shift+O"},
        {Command::paste, "Ctrl+Shift+V"},
        {Command::exit, "Ctrl+Shift+Q"},
        {Command::init_program, "Ctrl+Shift+R"},
        {Command::full_screen, "Alt+Return"},
        {Command::zoom_1, "Ctrl+Shift+1"},
        {Command::zoom_2, "Ctrl+Shift+2"},
        {Command::zoom_3, "Ctrl+Shift+3"},
        {Command::integer_scaling, "Ctrl+Shift+I"},
        {Command::smooth_picture, "Ctrl+Shift+S"},
    };
    for (const auto& [id, message] : labels)
        actions_[id]->setText(ui_text(message));
    for (const auto& [id, key] : keys)
        actions_[id]->setText(
            actions_[id]->text() + '\t' +
            QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::NativeText));
    status_update();
}

void MainWindow::update_tape_menu()
{
    actions_[Command::load_tape]->setEnabled(true);
    actions_[Command::unload_tape]->setEnabled(machine_.tape.mounted);
}

void MainWindow::update_pause_mark()
{
    const bool paused = machine_.run_state.paused;
    actions_[Command::pause]->setChecked(paused);
    // The sign stays over the picture while paused; the status bar says it for a few seconds.
    if (paused && pause_sign_->isHidden()) {
        pause_sign_->show();
        pause_sign_->raise();
        if (!machine_.display.full_screen) // the sign alone says it over the picture
            show_notice(ui_text(Msg::pause_sign));
    } else if (!paused && !pause_sign_->isHidden()) {
        pause_sign_->hide();
        if (notice() == ui_text(Msg::pause_sign))
            statusBar()->clearMessage();
    }
}

bool MainWindow::pause_sign_shown() const
{
    return !pause_sign_->isHidden();
}

void MainWindow::update_recent_menu()
{
    recent_->clear();
    for (const QString& path : prefs.recent) {
        QAction* a = recent_->addAction(QFileInfo(path).fileName());
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { open_path(path, false); });
    }
    if (!prefs.recent.isEmpty()) {
        recent_->addSeparator();
        connect(recent_->addAction(ui_text(Msg::recent_clear)), &QAction::triggered, this, [this] {
            prefs.recent.clear();
            update_recent_menu();
        });
    }
    recent_->setEnabled(!prefs.recent.isEmpty());
}

bool MainWindow::open_path(const QString& path, bool run)
{
    QString error;
    const bool opened = open_file(machine_, path, run, error);
    update_recent_menu();
    update_tape_menu();
    status_update();
    if (!opened)
        QMessageBox::warning(this, ui_text(Msg::warning_caption), error);
    return opened;
}

void MainWindow::show_notice(const QString& notice, int ms)
{
    if (machine_.display.full_screen) {
        picture_notice_->setText(notice);
        picture_notice_->adjustSize();
        picture_notice_->move(8, view_->height() - picture_notice_->height() - 8);
        picture_notice_->show();
        picture_notice_->raise();
        picture_notice_timer_->start(ms);
        return;
    }
    statusBar()->showMessage(notice, ms);
}

QString MainWindow::picture_notice() const
{
    return picture_notice_->isHidden() ? QString() : picture_notice_->text();
}

QString MainWindow::delta_key_name() const
{
    if (prefs.keyboard_mode == KeyboardMode::characters)
        return ui_text(Msg::delta_key_characters);
    return host_key_name(static_cast<unsigned>(machine_.key_map.codes[kDeltaKey]));
}

void MainWindow::show_start_tip()
{
    // "Ctrl+" in the words of the language, from Qt's own name of a Ctrl combination.
    QString ctrl = QKeySequence(Qt::CTRL | Qt::Key_A).toString(QKeySequence::NativeText);
    ctrl.chop(1);
    show_notice(QString::fromStdString(
                    message_with(MsgWith::start_tip, (ctrl + delta_key_name()).toStdString())),
                kTipMs);
}

QString MainWindow::notice() const
{
    return statusBar()->currentMessage();
}

void MainWindow::place_window()
{
    const QPoint saved = prefs.window_position;
    const QRect frame(saved, frameGeometry().size());
    if (prefs.has_window_position) {
        for (const QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().contains(frame)) {
                // The picture's window goes where it was within the frame: a move() made
                // before the window manager has framed the window would put the picture's
                // window, not the frame, at the frame's place, a title bar higher each start.
                setGeometry(QRect(saved + prefs.window_frame_offset, size()));
                return;
            }
    }
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect room = s->availableGeometry();
    // A picture larger than the screen is shrunk to fit, frame included.
    const QSize extra = frameGeometry().size() - size();
    QSize inner = size();
    inner = inner.boundedTo(room.size() - extra);
    if (inner != size())
        resize(inner);
    QRect placed(QPoint(0, 0), inner + extra);
    placed.moveCenter(room.center());
    move(placed.topLeft());
}

void MainWindow::quit_without_questions()
{
    no_questions_ = true;
    // Any box or dialog still open is closed too (its own loop ends with it), then the
    // program ends once the window has shut down.
    if (close()) {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile() &&
        open_file_kind(urls.first().toLocalFile()) != OpenKind::unknown)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.first().toLocalFile();
    // After the drop has finished: a box must not open inside the drag-and-drop loop.
    QMetaObject::invokeMethod(
        this, [this, path] { open_path(path, true); }, Qt::QueuedConnection);
}

void MainWindow::update_keyboard_mark()
{
    actions_[Command::keyboard_mode]->setChecked(prefs.keyboard_mode == KeyboardMode::characters);
}

void MainWindow::set_keyboard_mode(KeyboardMode mode)
{
    prefs.keyboard_mode = mode;
    keyboard_mode_changed();
}

void MainWindow::keyboard_mode_changed()
{
    release_all_keys();
    preferences_save();
    update_keyboard_mark();
    status_update();
}

QString MainWindow::status_text(int part) const
{
    return parts_[part]->text();
}

void MainWindow::status_update()
{
    if (machine_.display.full_screen)
        return;
    const MachineConfig& setup = machine_.config;
    char line[300];
    std::snprintf(line, sizeof line, "VG5000 v1.%i  %iK  %ikHz", setup.rom_version,
                  (setup.ram_expansion + 1) * 16, setup.cpu_khz);
    parts_[0]->setText(QString::fromLatin1(line));
    parts_[1]->setText(
        QString::fromStdString(tape_status_counter(machine_.tape, machine_.wav_tape)));
    parts_[2]->setText(QString::fromStdString(tape_status_name(machine_.tape)));
    // The last part: the speed factor in fast forward and the typing's progress, when they run.
    const QString running = run_loop_ ? run_loop_->status_shown() : QString();
    parts_[3]->setText(running.isEmpty() ? QString::number(setup.cpu_khz) + QStringLiteral(" kHz")
                                         : running);
    parts_[4]->setText(ui_text(prefs.keyboard_mode == KeyboardMode::characters
                                   ? Msg::keyboard_status_characters
                                   : Msg::keyboard_status_positions));
}

void MainWindow::post_warning(Msg n)
{
    if (n == kKeySimWarning && autorun_started_by_itself(machine_))
        return;
    QMetaObject::invokeMethod(
        this, [this, n] { show_warning(n); }, Qt::QueuedConnection);
}

void MainWindow::show_warning(Msg n)
{
    if (warning_showing_ || shut_down_)
        return; // one box at a time: a warning arriving meanwhile is dropped
    warning_showing_ = true;
    if (n == Msg::tape_write_protected && machine_.tape.mounted) {
        ask_tape_protection();
        status_update();
        warning_showing_ = false;
        return;
    }
    QMessageBox box(QMessageBox::Warning, ui_text(Msg::warning_caption),
                    ui_text(static_cast<int>(n)) + "\n\n" + ui_text(Msg::repeated_warning_hint),
                    QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box_fit_text(box);
    box.exec(); // the timer keeps running the emulation behind the box
    status_update();
    warning_showing_ = false;
}

void MainWindow::ask_tape_protection()
{
    // A recording was refused: say which setting protects the tape and offer to allow writing
    // on this tape (a file the user never chose is named, and allowing it is the agreement to
    // write there). The answer is remembered for this tape.
    TapeImage& unit = machine_.tape;
    const bool foreign = unit.write_back == WriteBack::ask;
    const std::string path = unit.path;
    QMessageBox box(
        QMessageBox::Question, ui_text(Msg::confirm_caption),
        QString::fromStdString(message_with(
            foreign ? MsgWith::tape_foreign_question : MsgWith::tape_protected_question, path)));
    QPushButton* allow =
        box.addButton(ui_text(Msg::tape_allow_writing_button), QMessageBox::AcceptRole);
    QPushButton* keep =
        box.addButton(ui_text(Msg::tape_keep_protected_button), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec(); // the emulation runs on behind the box; the recording goes on refused
    if (!unit.mounted || path != unit.path)
        return; // the tape changed meanwhile
    if (box.clickedButton() == allow) {
        if (!file_may_write(unit.path)) {
            show_warning_text(ui_text(Msg::tape_file_read_only));
            return;
        }
        if (tape_set_protected(unit, *machine_.front_end, false) && foreign)
            unit.write_back = WriteBack::allowed;
    }
    preferences_remember_protection(QString::fromStdString(path), unit.write_protected);
    preferences_save();
}

void MainWindow::show_warning_text(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ui_text(Msg::warning_caption), text, QMessageBox::Ok);
    box.exec();
}

void MainWindow::resize_main_window()
{
    if (machine_.display.full_screen)
        return;
    int picture_w = 0, picture_h = 0;
    zoom_picture_size(machine_.display, &picture_w, &picture_h);
    const int top = menuBar()->isVisible() ? menuBar()->sizeHint().height() : 0;
    const int bottom = statusBar()->isVisible() ? statusBar()->sizeHint().height() : 0;
    resize(picture_w, top + picture_h + bottom);
}

void MainWindow::zoom_from_window()
{
    ::zoom_from_window(machine_.display, view_->width(), view_->height());
}

void MainWindow::set_full_screen(int on)
{
    if (on == machine_.display.full_screen)
        return;
    machine_.display.full_screen = on;
    actions_[Command::full_screen]->setChecked(on != 0);
    picture_notice_->hide();
    if (on) {
        menuBar()->hide();
        statusBar()->hide();
        showFullScreen();
    } else {
        showNormal();
        menuBar()->show();
        statusBar()->show();
        status_update();
    }
}

void MainWindow::start_timer()
{
    run_loop_->start();
}

void MainWindow::apply_picture_options()
{
    view_->set_options(prefs.integer_scaling, prefs.smooth_picture);
    actions_[Command::fast_forward]->setChecked(run_loop_->toggled());
    actions_[Command::fast_forward_typing]->setChecked(prefs.fast_forward_typing);
    actions_[Command::fast_forward_tape]->setChecked(prefs.fast_forward_tape);
    actions_[Command::integer_scaling]->setChecked(prefs.integer_scaling);
    actions_[Command::smooth_picture]->setChecked(prefs.smooth_picture);
}

void MainWindow::toggle_option(Command id)
{
    switch (id) {
    case Command::fast_forward:
        run_loop_->set_toggled(!run_loop_->toggled());
        break;
    case Command::fast_forward_typing:
        prefs.fast_forward_typing = !prefs.fast_forward_typing;
        break;
    case Command::fast_forward_tape:
        prefs.fast_forward_tape = !prefs.fast_forward_tape;
        break;
    case Command::integer_scaling:
        prefs.integer_scaling = !prefs.integer_scaling;
        break;
    case Command::smooth_picture:
        prefs.smooth_picture = !prefs.smooth_picture;
        break;
    default:
        return;
    }
    apply_picture_options();
}

void MainWindow::run_command(Command id)
{
    switch (id) {
    case Command::load_tape:
        ui_load_tape(machine_);
        break;
    case Command::unload_tape:
        ui_unload_tape(machine_);
        break;
    case Command::save_screenshot:
        ui_save_screenshot(*this);
        break;
    case Command::save_state:
        ui_save_state(*this);
        break;
    case Command::load_state:
        ui_load_state(*this);
        break;
    case Command::save_snapshot:
        ui_save_snapshot(*this);
        break;
    case Command::restore_snapshot:
        ui_restore_snapshot(*this);
        break;
    case Command::pause:
        set_pause(machine_.run_state, *machine_.front_end, !machine_.run_state.paused);
        break;
    case Command::init_program:
        program_reset(machine_);
        break;
    case Command::hard_reset:
        hard_reset(machine_);
        break;
    case Command::exit:
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        break;
    case Command::open:
        ui_open(*this);
        break;
    case Command::run_script:
        ui_run_script_file(*this);
        break;
    case Command::paste:
        ui_paste(machine_);
        break;
    case Command::full_screen:
        set_full_screen(machine_.display.full_screen ? 0 : 1);
        break;
    case Command::zoom_1:
    case Command::zoom_2:
    case Command::zoom_3:
        machine_.display.zoom_width = machine_.display.zoom_height =
            100 * (static_cast<int>(id) - static_cast<int>(Command::zoom_1) + 1);
        resize_main_window();
        break;
    case Command::help:
        if (!help_)
            help_ = new HelpWindow(this, &help_);
        break;
    case Command::about:
        about_show(this, machine_);
        break;
    case Command::keyboard_mode:
        set_keyboard_mode(prefs.keyboard_mode == KeyboardMode::characters
                              ? KeyboardMode::positions
                              : KeyboardMode::characters);
        break;
    case Command::fast_forward:
    case Command::fast_forward_typing:
    case Command::fast_forward_tape:
    case Command::integer_scaling:
    case Command::smooth_picture:
        toggle_option(id);
        break;
    default:
        ui_open_dialog(*this, id);
        break;
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A key the open menu or popup passed on (one it has no use for) is neither a shortcut nor
    // the machine's.
    if (event->isAutoRepeat() || keyboard_taken())
        return; // a held key is one press
    switch (event->key()) {
    case Qt::Key_Tab:
        run_loop_->set_key_held(true);
        return; // fast forward while held
    case Qt::Key_Pause:
        run_command(Command::pause);
        return;
    case Qt::Key_Escape:
        // Escape leaves full screen; in a window it is nobody's (the machine has no such key,
        // and a running program is never wiped by a stray press).
        if (machine_.display.full_screen)
            set_full_screen(0);
        return;
    case Qt::Key_PageUp:
        set_full_screen(1);
        return;
    case Qt::Key_PageDown:
        set_full_screen(0);
        return;
    case Qt::Key_F1:
        machine_.ef9345.mono_view = true;
        return;
    case Qt::Key_F7:
        run_command(Command::keyboard_mode);
        return;
    case Qt::Key_F8:
        ui_quick_load(*this);
        return;
    case Qt::Key_F9:
        run_command(Command::debugger);
        return;
    case Qt::Key_F10:
        menuBar()->setActiveAction(popups_[0]->menuAction());
        return;
    case Qt::Key_F11:
        ui_quick_save(*this);
        return;
    case Qt::Key_F12:
        ui_quick_screenshot(*this);
        return;
    default:
        if (state_slot_key(*this, event->key(), event->modifiers()))
            return;
        break;
    }
    const Qt::KeyboardModifiers m = event->modifiers();
    if ((m & Qt::AltModifier) &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        run_command(Command::full_screen);
        return;
    }
    // Keys pressed with Alt belong to the window system (menus), not to the machine.
    if (m & Qt::AltModifier)
        return;
    if (program_shortcut(*event))
        return;
    set_pause(machine_.run_state, *machine_.front_end, false);
    host_key(*event, 0);
}

bool MainWindow::program_shortcut(const QKeyEvent& event)
{
    // Ctrl with a letter is the machine's (its BASIC keywords); with Shift too, the program's.
    const Qt::KeyboardModifiers m = event.modifiers();
    if (!(m & Qt::ControlModifier) || !(m & Qt::ShiftModifier))
        return false;
    // The digits by their place (Shift turns them into other characters on some layouts).
    constexpr unsigned kDigitOne = 0x002, kDigitThree = 0x004;
    const unsigned place = pc_key_code(event);
    if (place >= kDigitOne && place <= kDigitThree) {
        const Command zooms[] = {Command::zoom_1, Command::zoom_2, Command::zoom_3};
        run_command(zooms[place - kDigitOne]);
        return true;
    }
    // clang-format off
    const std::pair<int, Command> commands[] = {
        {Qt::Key_V, Command::paste}, {Qt::Key_O, Command::open}, {Qt::Key_Q, Command::exit},
        {Qt::Key_R, Command::init_program}, {Qt::Key_I, Command::integer_scaling},
        {Qt::Key_S, Command::smooth_picture},
    };
    // clang-format on
    for (const auto& [key, id] : commands)
        if (event.key() == key) {
            run_command(id);
            return true;
        }
    return false;
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Tab) {
        run_loop_->set_key_held(false);
        return;
    }
    host_key(*event, 1);
    machine_.ef9345.mono_view = false;
}

void MainWindow::host_key(const QKeyEvent& event, int released)
{
    const int index = keymap_index(machine_.key_map, pc_key_code(event));
    if (prefs.keyboard_mode == KeyboardMode::positions || index >= kMatrixKeyCount) {
        // Positions, and the joysticks' keypad keys in both modes: through the key map.
        key_queue_key(machine_.key_queue, key_wiring(machine_), index, released);
    } else if (released == 0) {
        KeyCombination c;
        if (vg_combination(event, &c)) {
            typed_[host_key_id(event)] = c;
            key_queue_combination(machine_.key_queue, key_wiring(machine_), c, 0);
        }
    } else if (auto it = typed_.find(host_key_id(event)); it != typed_.end()) {
        key_queue_combination(machine_.key_queue, key_wiring(machine_), it->second, 1);
        typed_.erase(it);
    }
    // Without the emulation running nothing would ever read the keys: they take effect now.
    if (run_loop_ == nullptr || !run_loop_->running())
        key_queue_flush(machine_.key_queue, key_wiring(machine_));
}

void MainWindow::release_all_keys()
{
    typed_.clear();
    key_queue_release_all(machine_.key_queue, key_wiring(machine_));
    if (run_loop_ == nullptr || !run_loop_->running())
        key_queue_flush(machine_.key_queue, key_wiring(machine_));
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        release_all_keys();
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The picture has the keyboard while the machine does; a menu, a popup or another window
    // taking it ends every key held.
    if (watched == view_ && event->type() == QEvent::FocusOut)
        release_all_keys();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keep_recordings_in_recovery_file()
{
    // Nobody is asked at a signal: the standard error says where the recordings went, or that
    // even the recovery file could not take them.
    errno = 0;
    const QString kept = tape_recovery_save(machine_);
    const std::string why = errno != 0 ? std::strerror(errno) : "";
    const TapeImage& unit = machine_.tape;
    const std::string said =
        kept.isEmpty() ? message_fields(Msg::tape_recordings_lost, {unit.path, why})
                       : message_fields(Msg::tape_recordings_kept, {unit.path, kept.toStdString()});
    std::fprintf(stderr, "tarvik: %s\n", said.c_str());
}

bool MainWindow::save_recordings_elsewhere()
{
    std::string name = machine_.tape.path;
    if (file_dialog(FileKind::tape, name) != 0)
        return false;
    if (tape_recovery_save_to(machine_, QString::fromStdString(name)))
        return true;
    show_warning_text(QString::fromStdString(message_with(MsgWith::file_write_error, name)));
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const TapeImage& unit = machine_.tape;
    if (!shut_down_) {
        // Recordings that cannot be written to their file are not dropped without a word:
        // retry, quit without them, or stay. Closing for a signal asks nothing: they are kept
        // in a recovery file that the next start offers.
        if (no_questions_ && !tape_flush(machine_) && unit.write_back != WriteBack::refused)
            keep_recordings_in_recovery_file();
        while (!no_questions_ && !tape_flush(machine_) && unit.write_back != WriteBack::refused) {
            QMessageBox box(QMessageBox::Warning, ui_text(Msg::warning_caption),
                            QString::fromStdString(
                                message_with(MsgWith::tape_write_failed_question, unit.path)),
                            QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel);
            QPushButton* elsewhere =
                box.addButton(ui_text(Msg::save_elsewhere_button), QMessageBox::ActionRole);
            box.setDefaultButton(QMessageBox::Retry);
            const int answer = box.exec();
            if (box.clickedButton() == elsewhere) {
                if (save_recordings_elsewhere())
                    break;
                continue;
            }
            if (answer == QMessageBox::Ignore)
                break;
            if (answer == QMessageBox::Cancel) {
                event->ignore();
                return;
            }
        }
        shut_down_ = true;
        run_loop_->stop();
        if (machine_.display.full_screen)
            set_full_screen(0); // leave full screen so that the zoom is the window's
        ui_close_dialogs();
        prefs.window_position = frameGeometry().topLeft();
        prefs.window_frame_offset = geometry().topLeft() - frameGeometry().topLeft();
        prefs.has_window_position = true;
        settings_save_from_window(*this);
        tape_flush(machine_);
        ui_release_devices(machine_);
    }
    event->accept();
}
