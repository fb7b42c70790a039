#include "dialogs/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "text/messages.h"

namespace {

struct FileKindInfo {
    const char* filter;      // description and pattern pairs, ";;" between pairs
    const char* extension;   // added to a name typed without one
};

// Indexed by FileKind.
constexpr FileKindInfo kFileKinds[] = {
    {"Tapes (*.k7 *.wav *.flac);;K7 Files (*.k7);;Sound Files (*.wav *.flac);;All Files (*.*)", "k7"},
    {"Bitmap Files (*.bmp)", "bmp"},
    {"Tarvik Save File (*.mrx);;All Files (*.*)", "mrx"},
    {"Listings (*.txt);;All Files (*.*)", "txt"},
    {"Binary files (*.bin);;All Files (*.*)", "bin"},
};

} // namespace

int file_dialog(FileKind kind, std::string& name)
{
    const FileKindInfo& info = kFileKinds[static_cast<int>(kind)];
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);   // a new name may be typed
    dialog.setNameFilter(QString::fromLatin1(info.filter));
    dialog.setDefaultSuffix(QString::fromLatin1(info.extension));
    if (!name.empty()) {
        QFileInfo initial(QString::fromStdString(name));
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return -1;
        QString chosen = dialog.selectedFiles().first();
        if (!QFileInfo::exists(chosen)) {
            const QByteArray chosen_utf8 = chosen.toUtf8();
            QMessageBox::StandardButton answer = QMessageBox::question(
                nullptr, dialog.windowTitle(), QString::fromStdString(message_with(MsgWith::file_create_question, chosen_utf8.constData())));
            if (answer != QMessageBox::Yes)
                continue;   // back to the dialog
        }
        name = chosen.toStdString();
        return 0;
    }
}
