/*
 * Reads the help text from the program's resources, cuts it into lines and lists them in a window
 * that shows itself as it is built. Closing deletes the window, and its destructor writes through
 * the owner's slot, which must therefore outlive it.
 */
#include "dialogs/help_window.h"

#include <QFile>
#include <QFont>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/qt_text.h"
#include "system/settings_file.h"
#include "text/messages.h"

QStringList help_lines(int language)
{
    QFile file(language == 1 ? QStringLiteral(":/help/help_en.txt")
                             : QStringLiteral(":/help/help_fr.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(file.readAll());
    // Each line ends with a line break; text after the last one is not shown.
    QStringList lines = all.split('\n');
    // "a\nb\n" splits into "a", "b" and an empty piece, which goes. Even an empty text gives one
    // piece to remove.
    lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

HelpWindow::HelpWindow(QWidget* parent, HelpWindow** owner_slot)
    : QDialog(parent), owner_slot_(owner_slot)
{
    setObjectName("tarvikhelp");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui_text(Msg::help_caption));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    list_->setFont(mono);
    list_->addItems(help_lines(text_language));
    layout->addWidget(list_);
    resize(880, 520);
    show();
}

HelpWindow::~HelpWindow()
{
    // Leaves the slot alone if it already points to another window.
    if (owner_slot_ && *owner_slot_ == this)
        *owner_slot_ = nullptr;
}
