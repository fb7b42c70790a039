#include "dialogs/about_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_text.h"
#include "system/rom_images.h"
#include "text/messages.h"
#include "text/version.h"

namespace {
} // namespace

void about_show(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("tarvikabout");
    dialog.setWindowTitle(ui_text(Msg::about_caption));
    auto* layout = new QVBoxLayout(&dialog);

    auto* version = new QGroupBox(QString::fromStdString(message_with(MsgWith::about_version, version_string())), &dialog);
    auto* version_layout = new QVBoxLayout(version);
    for (Msg n : {Msg::about_description, Msg::about_web_page, rom_charset_message()}) {
        auto* line = new QLabel(ui_text(n), version);
        line->setAlignment(Qt::AlignCenter);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
