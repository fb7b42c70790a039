// The recovery files of a tape whose write-back failed.
#include "app/tape_recovery.h"

#include <QFileInfo>

#include "media/file_replace.h"
#include "media/tape.h"
#include "media/user_folders.h"

namespace {
// Builds the recovery name, and saves or looks for the copy under it, in both cases trying the
// tape's own folder before the data folder.
constexpr const char* kRecoverySuffix = ".recovery.k7";
} // namespace

QString tape_recovery_path(const QString& tape_path, bool in_data_folder)
{
    if (!in_data_folder)
        return tape_path + kRecoverySuffix;
    // The folder part is dropped: /a/game.k7 becomes game.k7.recovery.k7 in the data folder.
    const QString name = QFileInfo(tape_path).fileName() + kRecoverySuffix;
    return QString::fromStdString(data_file(name.toUtf8().constData()));
}

QString tape_recovery_save()
{
    // Without a path there is no name to build on; the caller gets the same empty result as for a
    // failed write.
    if (!tape.mounted || tape.path[0] == 0)
        return QString();
    const FilePiece piece = {tape.data, static_cast<size_t>(tape.length)};
    for (bool in_data : {false, true}) {
        const QString path = tape_recovery_path(QString::fromUtf8(tape.path), in_data);
        if (file_replace(path.toUtf8().constData(), &piece, 1))
            return path;
    }
    return QString();
}

QString tape_recovery_find(const QString& tape_path)
{
    if (tape_path.isEmpty())
        return QString();
    for (bool in_data : {false, true}) {
        const QString path = tape_recovery_path(tape_path, in_data);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
