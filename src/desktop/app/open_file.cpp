// Opening a file by its kind.
#include "app/open_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "app/preferences.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "media/basic_listing.h"
#include "media/file_box.h"
#include "media/tape.h"
#include "media/tape_autorun.h"
#include "media/wav_tape.h"
#include "system/basic_entry.h"
#include "system/machine_state.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

constexpr int kTypeBurst = 256; // characters a step: whole lines

QString format(MsgWith id, const QString& detail)
{
    return QString::fromStdString(message_with(id, detail.toStdString()));
}

void type_text(Vg5000& m, const std::string& text)
{
    m.key_sim.burst = kTypeBurst;
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
}

// The typing of a tape's start-up lines: its characters in all and those of its first line;
// -1 when the current typing is not one.
int32_t autorun_total = -1;
int32_t autorun_first_line = 0;

// Larger files are no listing (and are typed, or refused as a .bas).
constexpr qint64 kListingMost = 4 << 20;

// The listing in the file; false with `refusal` set when the file is none.
bool read_listing(const QString& path, BasicListing& listing, BasicRefusal& refusal)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kListingMost) {
        refusal.message = static_cast<int32_t>(Msg::basic_file_too_large);
        return false;
    }
    const QByteArray bytes = f.readAll();
    refusal = basic_listing_parse(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  static_cast<size_t>(bytes.size()), listing);
    return refusal.message == 0;
}

QString refusal_text(const BasicRefusal& r)
{
    if (r.message == static_cast<int32_t>(Msg::basic_file_too_large))
        return QString::fromStdString(
            message_with(MsgWith::basic_file_too_large, std::to_string(kListingMost)));
    return QString::fromStdString(basic_refusal_text(r));
}

// Enters the listing at BASIC's prompt; a machine busy elsewhere (a program running) is given
// a warm start first, its memory kept, as "Init program" does.
bool load_listing(Vg5000& m, const QString& path, const BasicListing& listing, bool run,
                  QString& error)
{
    BasicRefusal r = basic_load(m, listing, run);
    if (r.message == static_cast<int32_t>(Msg::basic_no_prompt)) {
        program_reset(m);
        r = basic_load(m, listing, run);
    }
    if (r.message == 0)
        return true;
    error = format(MsgWith::basic_not_loaded, path + ": " + refusal_text(r));
    return false;
}

} // namespace

bool autorun_started_by_itself(const Vg5000& m)
{
    const bool itself = autorun_total >= 0 && key_sim_total(m.key_sim) == autorun_total &&
                        key_sim_typed(m.key_sim) >= autorun_first_line &&
                        key_sim_typed(m.key_sim) < autorun_total;
    autorun_total = -1;
    return itself;
}

OpenKind open_file_kind(const QString& path)
{
    return open_kind(path.toStdString());
}

bool open_file(Vg5000& m, const QString& path, bool run, QString& error)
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
        if (!tape_load_path(m, name.constData())) {
            error = format(MsgWith::file_write_error, QString::fromUtf8(m.tape.path));
            return false;
        }
        if (!m.tape.mounted) {
            error = format(MsgWith::file_not_found, absolute);
            return false;
        }
        // A tape the user chose to keep protected stays so.
        if (preferences_protected(QString::fromUtf8(m.tape.path)))
            tape_set_protected(m.tape, *m.front_end, true);
        if (run) {
            const std::string lines = tape_autorun_text(m.tape, m.wav_tape);
            type_text(m, lines);
            autorun_total = key_sim_total(m.key_sim);
            autorun_first_line = static_cast<int32_t>(lines.find('\r') + 1);
        }
        break;
    case OpenKind::snapshot: {
        const FileBox box = snapshot_open_path(m, name.constData());
        screen_redraw(m);
        if (!box.show) {
            error = format(MsgWith::file_unreadable, absolute);
            return false;
        }
        if (!box.detail_alone) { // a refusal: its message and the path
            error = QString::fromStdString(file_box_text(box));
            return false;
        }
        break;
    }
    case OpenKind::state: {
        std::string tape_path;
        const MachineStateResult r = machine_state_load(m, name.constData(), &tape_path);
        screen_redraw(m);
        if (r != MachineStateResult::loaded) {
            error = QString::fromStdString(
                file_box_text(machine_state_refusal(r, absolute.toStdString().c_str(), tape_path)));
            return false;
        }
        break;
    }
    case OpenKind::listing: {
        BasicListing listing;
        BasicRefusal refusal;
        if (!read_listing(absolute, listing, refusal)) {
            error = format(MsgWith::basic_not_loaded, absolute + ": " + refusal_text(refusal));
            return false;
        }
        if (!load_listing(m, absolute, listing, run, error))
            return false;
        break;
    }
    case OpenKind::text: {
        // A text that is a whole listing goes in as one; any other text is typed.
        BasicListing listing;
        BasicRefusal refusal;
        if (read_listing(absolute, listing, refusal) && !listing.lines.empty()) {
            if (!load_listing(m, absolute, listing, run, error))
                return false;
            break;
        }
        if (name.size() >= static_cast<int>(sizeof m.key_sim.text_path)) {
            error = format(MsgWith::file_not_found, absolute);
            return false;
        }
        std::snprintf(m.key_sim.text_path, sizeof m.key_sim.text_path, "%s", name.constData());
        m.key_sim.burst = kTypeBurst;
        key_sim_from_file(m.key_sim, m.run_state);
        break;
    }
    case OpenKind::unknown:
        error = format(MsgWith::open_unknown_kind, absolute);
        return false;
    }
    preferences_add_recent(prefs.recent, absolute);
    return true;
}
