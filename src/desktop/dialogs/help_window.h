// The help window: the help text of the current language, one list entry per line, in a
// resizable modeless window. One at a time: it clears the owner's pointer when it closes.
//
//   if (!help) help = new HelpWindow(main_window, &help);
#pragma once

#include <QDialog>

class QListWidget;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(QWidget* parent, HelpWindow** owner_slot);
    ~HelpWindow() override;
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
    HelpWindow** owner_slot_; // cleared on destruction so that the menu opens a new one
};

// The lines of the help text in `language` (0 French, 1 English).
QStringList help_lines(int language);
