#include "dialogs/about_box.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/messages.h"
#include "text/version.h"

namespace {
QString text(int n)
{
    return QString::fromUtf8(message_text(n));
}

// The installed README and licence: <prefix>/share/doc/tarvik beside <prefix>/bin/tarvik.
// Empty when the program runs from elsewhere (a build directory).
QString documentation_dir()
{
    const QString dir =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/tarvik");
    return QFileInfo::exists(dir + "/README.md") ? dir : QString();
}
} // namespace

void about_show(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("tarvikabout");
    dialog.setWindowTitle(text(1));
    auto* layout = new QVBoxLayout(&dialog);

    auto* version = new QGroupBox(QString::asprintf(message_text(2), version_string()), &dialog);
    auto* version_layout = new QVBoxLayout(version);
    const QString docs = documentation_dir();
    for (int n : {3, 4}) {
        if (n == 4 && docs.isEmpty())
            continue;
        const QString line_text =
            n == 4 ? QString::asprintf(message_text(4), docs.toUtf8().constData()) : text(n);
        auto* line = new QLabel(line_text, version);
        line->setAlignment(Qt::AlignCenter);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setObjectName(QStringLiteral("about%1").arg(n));
        version_layout->addWidget(line);
    }
    layout->addWidget(version);

    auto* licence = new QGroupBox(text(5), &dialog);
    auto* licence_layout = new QVBoxLayout(licence);
    auto* terms = new QLabel(text(6), licence);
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
