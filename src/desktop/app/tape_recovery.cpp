// The recovery files of a tape whose write-back failed.
#include "app/tape_recovery.h"

#include <QFileInfo>

#include <cerrno>

#include "media/file_replace.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/user_folders.h"
#include "media/wav_tape.h"
#include "system/vg5000.h"

namespace {
// Puts a mounted tape's contents into a spare file and later finds that file again from the tape's
// path. Saving and finding both get their names from tape_recovery_path, so they must keep
// agreeing on it. Both writers go through write_recordings.
constexpr const char* kRecoverySuffix = ".recovery.k7";
constexpr const char* kSoundRecoverySuffix = ".recovery.wav";

// Writes the recordings of m's tape to `path`; errno says why when false.
bool write_recordings(const Vg5000& m, const QString& path)
{
    const QByteArray name = path.toUtf8();
    // Cleared so that an older error is not taken for this write's: tape_recovery_save tests errno
    // for nonzero.
    errno = 0;
    if (m.wav_tape.mounted)
        return sound_file_write(name.constData(), m.wav_tape.signal);
    const FilePiece piece = {m.tape.data, static_cast<size_t>(m.tape.length)};
    return file_replace(name.constData(), &piece, 1);
}

} // namespace

QString tape_recovery_path(const QString& tape_path, bool in_data_folder, bool sound)
{
    const char* suffix = sound ? kSoundRecoverySuffix : kRecoverySuffix;
    if (!in_data_folder)
        return tape_path + suffix;
    // The folder is dropped: for "/a/game.k7", data_file receives "game.k7.recovery.k7".
    const QString name = QFileInfo(tape_path).fileName() + suffix;
    return QString::fromStdString(data_file(name.toUtf8().constData()));
}

QString tape_recovery_save(const Vg5000& m)
{
    if (!m.tape.mounted || m.tape.path[0] == 0)
        return QString();
    int why = 0;
    for (bool in_data : {false, true}) {
        const QString path =
            tape_recovery_path(QString::fromUtf8(m.tape.path), in_data, m.wav_tape.mounted);
        if (write_recordings(m, path))
            return path;
        // The later reason wins, but a second failure that leaves errno at 0 keeps the first
        // one's.
        if (errno != 0)
            why = errno;
    }
    errno = why;
    return QString();
}

bool tape_recovery_save_to(Vg5000& m, const QString& path)
{
    if (!m.tape.mounted || !write_recordings(m, path))
        return false;
    // Reached only after a successful write, so a failed one leaves both marks as they were.
    m.tape.modified = false;
    m.wav_tape.modified = false;
    return true;
}

QString tape_recovery_find(const QString& tape_path)
{
    if (tape_path.isEmpty())
        return QString();
    // Suffix before place: a K7 copy in the data folder wins over a WAV copy beside the tape.
    for (bool sound : {false, true})
        for (bool in_data : {false, true}) {
            const QString path = tape_recovery_path(tape_path, in_data, sound);
            if (QFileInfo(path).isFile())
                return path;
        }
    return QString();
}
