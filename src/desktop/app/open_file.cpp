// Opening a file by its kind.
#include "app/open_file.h"

#include <QFileInfo>

#include <cstdio>

#include "app/preferences.h"
#include "devices/key_sim.h"
#include "machine/scheduler.h"
#include "media/file_box.h"
#include "system/snapshot.h"
#include "media/tape.h"
#include "media/tape_autorun.h"
#include "devices/display.h"
#include "text/messages.h"

namespace {

constexpr int kTypeBurst = 256;        // characters a step: whole lines

QString format(MsgWith id, const QString& detail)
{
    return QString::fromStdString(message_with(id, detail.toStdString()));
}

void type_text(const std::string& text)
{
    key_sim.burst = kTypeBurst;
    key_sim_from_text(reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
}

} // namespace

bool autorun_typing = false;

OpenKind open_file_kind(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "k7")
        return OpenKind::tape;
    if (suffix == "mrx")
        return OpenKind::snapshot;
    if (suffix == "txt" || suffix == "bas" || suffix == "lst")
        return OpenKind::text;
    return OpenKind::unknown;
}

bool open_file(const QString& path, bool run, QString& error)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    const QByteArray name = absolute.toUtf8();
    if (!info.isFile()) {
        error = format(MsgWith::file_not_found, absolute);
        return false;
    }
    switch (open_file_kind(path)) {
    case OpenKind::tape:
        if (!tape_load_path(name.constData())) {
            error = format(MsgWith::file_write_error, QString::fromUtf8(tape.path));
            return false;
        }
        if (!tape.mounted) {
            error = format(MsgWith::file_not_found, absolute);
            return false;
        }
        if (run) {
            type_text(tape_autorun_text());
            autorun_typing = true;
        }
        break;
    case OpenKind::snapshot: {
        const FileBox box = snapshot_open_path(name.constData());
        screen_redraw();
        if (!box.show) {
            error = format(MsgWith::file_unreadable, absolute);
            return false;
        }
        if (!box.detail_alone) {   // a refusal: its message and the path
            error = QString::fromStdString(file_box_text(box));
            return false;
        }
        break;
    }
    case OpenKind::text:
        if (name.size() >= static_cast<int>(sizeof key_sim.text_path)) {
            error = format(MsgWith::file_not_found, absolute);
            return false;
        }
        std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", name.constData());
        key_sim.burst = kTypeBurst;
        key_sim_from_file();
        break;
    case OpenKind::unknown:
        error = format(MsgWith::open_unknown_kind, absolute);
        return false;
    }
    preferences_add_recent(prefs.recent, absolute);
    return true;
}
