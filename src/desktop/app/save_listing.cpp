// File > "Save BASIC listing…".
#include "app/save_listing.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <string>

#include "app/ui_actions.h"
#include "dialogs/file_dialog.h"
#include "media/file_replace.h"
#include "platform/qt_text.h"
#include "system/basic_entry.h"
#include "system/vg5000.h"
#include "text/messages.h"

// Puts an entry into a menu that, when chosen, asks for a name and writes the BASIC program in the
// machine's memory to that file. The window is captured by reference and so has to outlive the
// entry. Success ends in a notice, an unknown ROM or a failed write in a warning box, and leaving
// the chooser in neither.
QAction* add_save_listing_entry(QMenu* menu, QAction* before, CommandWindow& window)
{
    auto* a = new QAction(ui_text(Msg::menu_save_basic), menu);
    a->setObjectName(QStringLiteral("save_listing"));
    menu->insertAction(before, a);
    QObject::connect(a, &QAction::triggered, menu, [&window] { ui_save_listing(window); });
    QObject::connect(menu, &QMenu::aboutToShow, a,
                     [a] { a->setText(ui_text(Msg::menu_save_basic)); });
    return a;
}

void ui_save_listing(CommandWindow& window)
{
    // Tested before the chooser opens, so no name is asked for when the listing cannot be made.
    if (!basic_entry_rom_known(window.machine())) {
        QMessageBox::warning(window.widget(), ui_text(Msg::warning_caption),
                             ui_text(Msg::basic_rom_unknown));
        return;
    }
    // Both the name proposed and, after the chooser, the name chosen.
    std::string name = "program.bas";
    if (file_dialog(FileKind::listing, name) != 0)
        return;
    const std::string text = basic_listing_from_memory(window.machine());
    // Points into `text` without copying it, so `text` has to live until file_replace returns.
    const FilePiece piece = {text.data(), text.size()};
    if (file_replace(name.c_str(), &piece, 1)) {
        window.show_notice(QString::fromStdString(message_with(MsgWith::basic_saved, name)));
        return;
    }
    QMessageBox::warning(
        window.widget(), ui_text(Msg::warning_caption),
        QString::fromStdString(
            message_with(MsgWith::basic_not_saved, message_with(MsgWith::file_write_error, name))));
}
