/*
 * Builds a modal dialog on the stack, fills it from the message table and runs it until it is
 * dismissed. A first group, titled with the version, holds a centred label per message, the last
 * chosen from the machine's character ROM. The line about the documentation depends on finding the
 * installed README relative to the program, and is left out when that lookup gives an empty path.
 * A second group holds the licence terms, and OK ends the dialog.
 */
#include "dialogs/about_box.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_text.h"
#include "system/rom_images.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "text/version.h"

namespace {
// The installed README and licence: <prefix>/share/doc/tarvik beside <prefix>/bin/tarvik.
// Empty when the program runs from elsewhere (a build directory).
QString documentation_dir()
{
    // A program in /usr/bin gives /usr/share/doc/tarvik: cleanPath() folds the ".." in the text of
    // the path, without asking the file system.
    const QString dir =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/tarvik");
    return QFileInfo::exists(dir + "/README.md") ? dir : QString();
}
} // namespace

void about_show(QWidget* parent, const Vg5000& m)
{
    // Everything created below is a descendant of this local dialog, so it is all destroyed on
    // return.
    QDialog dialog(parent);
    dialog.setObjectName("tarvikabout");
    dialog.setWindowTitle(ui_text(Msg::about_caption));
    auto* layout = new QVBoxLayout(&dialog);

    auto* version = new QGroupBox(
        QString::fromStdString(message_with(MsgWith::about_version, version_string())), &dialog);
    auto* version_layout = new QVBoxLayout(version);
    const QString docs = documentation_dir();
    for (Msg n : {Msg::about_description, Msg::about_documentation, rom_charset_message(m)}) {
        if (n == Msg::about_documentation && docs.isEmpty())
            continue;
        const std::string documentation =
            message_with(MsgWith::about_documentation, docs.toStdString());
        const QString line_text =
            n == Msg::about_documentation ? QString::fromStdString(documentation) : ui_text(n);
        auto* line = new QLabel(line_text, version);
        line->setAlignment(Qt::AlignCenter);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The name carries the message's number, so it changes if the message table is renumbered.
        line->setObjectName(QStringLiteral("about%1").arg(static_cast<int>(n)));
        version_layout->addWidget(line);
    }
    layout->addWidget(version);

    auto* licence = new QGroupBox(ui_text(Msg::licence_caption), &dialog);
    auto* licence_layout = new QVBoxLayout(licence);
    auto* terms = new QLabel(ui_text(Msg::licence_text), licence);
    terms->setWordWrap(true);
    terms->setObjectName("about6");
    licence_layout->addWidget(terms);
    layout->addWidget(licence);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("&OK");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(500);
    dialog.exec();
}
