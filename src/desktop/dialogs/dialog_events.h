// What the dialogs tell the main window: one object whose signals every dialog emits and the
// main window connects to its slots when it is built. The dialogs never see the main window;
// tests may connect their own receivers.
//
// Functions: dialog_events.
//
//   emit dialog_events().status_changed();     // a dialog changed what the status bar shows
//   connect(&dialog_events(), &DialogEvents::language_changed, this, &MainWindow::apply_language);
#pragma once

#include <QObject>

class DialogEvents : public QObject {
    Q_OBJECT

signals:
    // A keyboard dialog opened or closed: the commands it greys are brought up to date.
    void dialog_commands_changed();
    // The status bar's texts may have changed.
    void status_changed();
    // The language changed: every window label follows.
    void language_changed();
    // The zoom changed: the main window takes its size from it.
    void zoom_changed();
    // The tape menu's commands may have changed (a tape mounted or unmounted).
    void tape_menu_changed();
    // A dialog is about to show the zoom: the main window stores its current size in it first.
    void zoom_wanted();
    // The tape unit's Load button: the main window asks for a file and mounts it.
    void load_tape_wanted();
    // DesktopPrefs.keyboard_mode was changed: the emulated keys are released, the menu's check
    // mark follows and the preferences are saved.
    void keyboard_mode_changed();
};

// The one instance, made at first use.
DialogEvents& dialog_events();
