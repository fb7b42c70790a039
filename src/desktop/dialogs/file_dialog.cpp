/*
 * Sets up Qt's file chooser from a constant table with one row per kind of file.
 * file_dialog_prepare gives the chooser its title, mode, filter, suffix and starting folder;
 * file_dialog runs it and, once a file is accepted, stores that file's folder in the map the next
 * preparation reads. The map is keyed by the row's text key, not by the kind, so kinds with the
 * same key, such as writing and restoring a state, share one remembered folder.
 */
#include "dialogs/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "media/user_folders.h"
#include "text/messages.h"

namespace {

enum class Folder { home, pictures, data };

struct FileKindInfo {
    const char* key;       // name of the kind in the preferences' last folders
    Msg title;             // the dialog's title
    const char* filter;    // description and pattern pairs, ";;" between pairs
    const char* extension; // added to a name typed without one
    bool save;             // a save dialog: the file is written
    bool existing;         // only an existing file may be chosen
    Folder folder;         // where the first choice starts
};

// Indexed by FileKind.
constexpr const char* kSnapshotFilter = "TARVIK snapshots (*.mrx);;All files (*)";
// Used by both state rows, so a state is offered for reading under the same patterns it was
// written with.
constexpr const char* kStateFilter = "TARVIK machine states (*.tvs);;All files (*)";
// clang-format off
constexpr FileKindInfo kFileKinds[] = {
    {"tape", Msg::choose_tape,
     "Tapes (*.k7 *.K7 *.wav *.flac);;K7 tapes (*.k7 *.K7);;Sound recordings (*.wav *.flac);;"
     "All files (*)",
     "k7", false, false, Folder::home},
    {"screenshot", Msg::choose_screenshot, "PNG images (*.png);;BMP images (*.bmp)", "png", true,
     false, Folder::pictures},
    {"snapshot", Msg::choose_snapshot_save, kSnapshotFilter, "mrx", true, false, Folder::data},
    {"text", Msg::choose_text, "Text files (*.txt *.bas);;All files (*)", "txt", false, false,
     Folder::home},
    {"binary", Msg::choose_binary, "Binary files (*.bin);;All files (*)", "bin", false, false,
     Folder::home},
    {"snapshot", Msg::choose_snapshot_open, kSnapshotFilter, "mrx", false, false, Folder::data},
    {"listing", Msg::menu_save_basic, "BASIC listings (*.bas *.txt *.lst);;All files (*)", "bas",
     true, false, Folder::home},
    {"script", Msg::choose_script, "Lua scripts (*.lua);;All files (*)", "lua", false, true,
     Folder::home},
    {"state", Msg::save_state, kStateFilter, "tvs", true, false, Folder::data},
    {"state", Msg::load_state, kStateFilter, "tvs", false, true, Folder::data},
    {"symbols", Msg::choose_symbols,
     "Symbol files (*.lbl *.sym *.map *.txt);;All files (*)", "lbl", false, true, Folder::home},
    {"trace", Msg::debugger_trace_to_file, "Traces (*.trace *.txt);;All files (*)", "trace", true,
     false, Folder::home},
};
// clang-format on

QString folder_of(Folder f)
{
    // The home case yields an empty string, which fails the test below and so reaches the home
    // path.
    const std::string& dir = f == Folder::pictures ? user_folders.pictures
                             : f == Folder::data   ? user_folders.data
                                                   : std::string();
    // A folder that is unset or no longer exists gives way to the home folder.
    if (!dir.empty() && QFileInfo(QString::fromStdString(dir)).isDir())
        return QString::fromStdString(dir);
    return QDir::homePath();
}

} // namespace

std::map<QString, QString>& file_dialog_last_folders()
{
    // Built at the first call and returned by reference, so what a caller stores is there for the
    // next one.
    static std::map<QString, QString> folders;
    return folders;
}

void file_dialog_prepare(QFileDialog& dialog, FileKind kind, const std::string& name)
{
    // The enum value is the row number: a kind added to FileKind needs its row at the same
    // position in kFileKinds.
    const FileKindInfo& info = kFileKinds[static_cast<int>(kind)];
    dialog.setWindowTitle(QString::fromUtf8(message_text(info.title)));
    dialog.setAcceptMode(info.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(info.existing ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(info.filter));
    dialog.setDefaultSuffix(QString::fromLatin1(info.extension));
    // The suffix follows the filter chosen: "shot" saved under the BMP filter is shot.bmp.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // "BMP images (*.bmp)" leaves "bmp)" after the star and dot, cut at the bracket to "bmp".
        // With several patterns the first one counts; "All files (*)" has no "*." and keeps the
        // suffix already set.
        const qsizetype star = f.indexOf("*.");
        if (star >= 0)
            dialog.setDefaultSuffix(f.mid(star + 2).section(QRegularExpression("[ )]"), 0, 0));
    });

    const QString given = QString::fromStdString(name);
    QString dir;
    // Only a name with a slash decides the folder: absolutePath() of a bare name would give the
    // working directory. A remembered folder that has since disappeared is passed over.
    if (given.contains('/'))
        dir = QFileInfo(given).absolutePath();
    else if (auto it = file_dialog_last_folders().find(info.key);
             it != file_dialog_last_folders().end() && QFileInfo(it->second).isDir())
        dir = it->second;
    else
        dir = folder_of(info.folder);
    dialog.setDirectory(dir);
    // Comes after setDirectory, because the bare file name is taken relative to the folder just
    // set.
    if (!given.isEmpty())
        dialog.selectFile(QFileInfo(given).fileName());
}

int file_dialog(FileKind kind, std::string& name)
{
    QFileDialog dialog(nullptr);
    file_dialog_prepare(dialog, kind, name);
    // Cancelling leaves both `name` and the remembered folders as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return -1;
    const QString chosen = dialog.selectedFiles().first();
    file_dialog_last_folders()[kFileKinds[static_cast<int>(kind)].key] =
        QFileInfo(chosen).absolutePath();
    name = chosen.toStdString();
    return 0;
}
