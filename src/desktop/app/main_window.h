// The desktop program's main window: the picture between menu and status bar, the menus (File,
// Machine, View, Options, Tools, Help) whose entries carry their commands, File > Recent, the
// status bar and its notices, the "Pause" sign and, in full screen, the notices over the
// picture, the emulation loop (RunLoop: the sound-paced emulation, fast
// forward and the typing), the keyboard shortcuts, files dropped on it, and the warning and
// fatal-error boxes. It turns user actions into core calls on the machine it is given (which
// its owner keeps alive longer than the window) and holds no emulation state of its own.
//
//   MainWindow w(machine);     // menus, status bar, picture, front-end hooks installed
//   w.run_command(Command::pause);  // any menu command
//   w.status_update();
#pragma once

#include <QMainWindow>
#include <map>

#include "app/commands.h"
#include "app/preferences.h"
#include "app/ui_actions.h"
#include "devices/display.h"
#include "devices/key_chars.h"
#include "machine/front_end.h"
#include "text/message_id.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class ScreenView;
class HelpWindow;
class RunLoop;
struct Vg5000;

// The menus of the menu bar, in their order.
enum MenuIndex {
    menu_file,
    menu_machine,
    menu_view,
    menu_options,
    menu_tools,
    menu_help,
    kMenuCount
};

class MainWindow : public QMainWindow, public CommandWindow {
    Q_OBJECT
public:
    explicit MainWindow(Vg5000& machine);
    ~MainWindow() override;

    // The machine shown: every command, dialog and the emulation loop work on it.
    Vg5000& machine() override { return machine_; }

    // Runs the menu command with this code.
    void run_command(Command id);
    // Title and menu texts in text_language.
    void apply_language() override;
    // Unload tape enabled only while a tape is mounted.
    void update_tape_menu() override;
    // Check mark of Processor pause from RunState.paused.
    void update_pause_mark() override;
    // The status-bar texts (not while full screen): machine, tape counter, tape name, clock or
    // what runs (fast forward, typing), keyboard mode.
    void status_update() override;
    // Queues warning n; shown from the event loop, dropped while another warning is showing.
    void post_warning(Msg n);
    // Window sized so that the picture is the zoom of DisplayState.zoom_width/zoom_height.
    void resize_main_window() override;
    // Full screen on or off (View > Full screen, Alt+Enter, Page Up / Page Down; Escape leaves).
    void set_full_screen(int on) override;
    // DisplayState.zoom_width/zoom_height from the picture's current size.
    void zoom_from_window() override;
    // Starts the emulation loop.
    void start_timer() override;
    RunLoop* run_loop() const { return run_loop_; }
    // Picture options from DesktopPrefs (integer scaling, smoothing) to the view and the menu.
    void apply_picture_options();
    // Characters or positions (menu command, its F7 shortcut, the settings dialog): every
    // emulated key is released first; the choice is saved in the desktop preferences.
    void set_keyboard_mode(KeyboardMode mode);
    // Check mark of the keyboard mode command from DesktopPrefs.keyboard_mode.
    void update_keyboard_mark() override;
    // DesktopPrefs.keyboard_mode has changed: keys released, check mark, preferences saved.
    void keyboard_mode_changed();
    // Settings and Keyboard mapping are greyed while either keyboard dialog is open; brought
    // up to date now and again once the current event is done (a closing dialog still counts
    // as open while it closes).
    void update_dialog_commands();
    // Opens a tape, snapshot or text file (open_file.h); a failure is said in a box.
    bool open_path(const QString& path, bool run) override;
    // A short notice in the status bar, gone after `ms` milliseconds; over the picture in full
    // screen, where there is no status bar.
    void show_notice(const QString& text, int ms = kNoticeMs) override;
    void record_replay_into(const std::string& path) override;
    // The first start's tip in the status bar: how to stop a program, with the host key of
    // DELTA in the keyboard mode of the moment.
    void show_start_tip() override;
    // The host key that presses DELTA: Delete by characters, its key map's key by positions.
    QString delta_key_name() const;
    QWidget* widget() override { return this; }
    // The window centred on its screen and whole on it, or its frame where it was left at the
    // last exit when that place is still on a screen.
    void place_window() override;
    // Closes the window through the normal shut-down without any question (the quit signals):
    // recordings that cannot be written back go to a recovery file.
    void quit_without_questions();
    // True while the window closes for a signal: no question is asked.
    bool asks_nothing() const { return no_questions_; }
    // The entries of File > Recent from the preferences.
    void update_recent_menu() override;

    ScreenView* view() const { return view_; }
    QAction* action(Command id) const;
    QMenu* popup(int index) const { return popups_[index]; }
    QString status_text(int part) const;
    QString notice() const;
    bool pause_sign_shown() const;
    // The notice shown over the picture in full screen (empty when none).
    QString picture_notice() const;
    QMenu* recent_menu() const { return recent_; }
    QMenu* slots_menu() const { return slots_; }
    bool warning_showing() const { return warning_showing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void toggle_option(Command id);
    void show_warning(Msg n);
    void show_warning_text(const QString& text);
    // A recording on the protected tape was refused: the question that allows writing on it.
    void ask_tape_protection();
    // Closing for a signal with recordings that could not be written: the recovery file, and
    // a line on the standard error.
    void keep_recordings_in_recovery_file();
    // The user's choice of another file for the recordings; true once they are written there.
    bool save_recordings_elsewhere();
    void build_menu();
    void add_command(QMenu* menu, Command id);
    // Ctrl+Shift with a letter or a digit: the program's own commands. True when it was one.
    bool program_shortcut(const QKeyEvent& event);
    // A host key pressed (released = 0) or released, in the keyboard mode of the moment.
    void host_key(const QKeyEvent& event, int released);
    // Every emulated key up: the main window no longer has the keyboard.
    void release_all_keys();
    // The replay commands: recording started into a chosen file, stopped (the file written),
    // a playback taken over; their entries enabled as they apply.
    void record_replay();
    void stop_recording();
    void take_over();
    void update_replay_menu();
    // A playback has ended: a divergence said in a box, a match in the status bar.
    void replay_ended();
    // The rewind ring set from the preferences.
    void apply_rewind_settings();

    Vg5000& machine_; // the machine shown, its owner's
    ScreenView* view_;
    QMenu* popups_[kMenuCount];
    std::map<Command, QAction*> actions_; // menu entries by command
    QLabel* parts_[5];                    // status bar parts 0-4
    RunLoop* run_loop_ = nullptr;
    bool warning_showing_ = false;
    bool shut_down_ = false;
    HelpWindow* help_ = nullptr;
    std::map<unsigned, KeyCombination> typed_; // characters mode: host key -> what it typed
    QMenu* recent_ = nullptr;                  // File > Recent
    QMenu* slots_ = nullptr;                   // File > State slots
    QLabel* pause_sign_ = nullptr;             // "Pause" over the picture while paused
    QLabel* picture_notice_ = nullptr;         // a notice over the picture in full screen
    QTimer* picture_notice_timer_ = nullptr;   // hides it
    bool no_questions_ = false;                // closing for a signal: nothing is asked
    FrontEnd front_end_{};                     // the core's operations, routed to this window
    std::string replay_path_;                  // where the replay being recorded goes
};
