// The desktop preferences and their file.
#include "app/preferences.h"

#include <QFileInfo>
#include <QSettings>

#include "dialogs/file_dialog.h"
#include "media/user_folders.h"
#include "system/state_slots.h"

// Keeps the desktop preferences in memory and in an INI file that several running programs may
// share. Loading resets the fields, reads the file over them and keeps a copy as the baseline;
// saving compares the fields with that baseline, writes the differences and then renews it. The
// two path lists are merged with the file's instead. The functions for recent files and protected
// tapes change memory only, so their effect reaches the file at the next save.
DesktopPrefs prefs;

namespace {

constexpr char kKeyboardMode[] = "keyboard/mode"; // "characters" or "positions"
constexpr char kCharacters[] = "characters";
constexpr char kPositions[] = "positions";
constexpr char kRecentKey[] = "recent/files";
constexpr char kProtectedKey[] = "tapes/protected";

// The preferences as this program last read or wrote them: what differs now is its own change.
DesktopPrefs synced;

// `own` merged into `theirs` (the file's list now): own entries first, in their order, then the
// file's entries that this program has not removed since `before`; at most `most`.
QStringList merged(const QStringList& own, const QStringList& before, const QStringList& theirs,
                   int most)
{
    // Example: own [C, A], before [A, B], theirs [A, B, D]. A is already in, B was removed here
    // since the last sync and is dropped, D is another program's addition, so the result is [C, A,
    // D].
    QStringList out = own;
    for (const QString& entry : theirs)
        if (!out.contains(entry) && !(before.contains(entry) && !own.contains(entry)))
            out.append(entry);
    // Cut from the end, so when room is short the file's entries go before this program's own.
    while (out.size() > most)
        out.removeLast();
    return out;
}

} // namespace

QString preferences_path()
{
    return QString::fromStdString(config_file("desktop.conf"));
}

void preferences_load()
{
    const DesktopPrefs defaults;
    QSettings file(preferences_path(), QSettings::IniFormat);
    // Back to the defaults first, so that a second load does not append to the lists and mappings
    // left by an earlier one.
    prefs = defaults;
    prefs.format = file.value("format", defaults.format).toInt();
    prefs.integer_scaling = file.value("integer_scaling", defaults.integer_scaling).toBool();
    prefs.smooth_picture = file.value("smooth_picture", defaults.smooth_picture).toBool();
    prefs.fast_forward_typing =
        file.value("fast_forward_typing", defaults.fast_forward_typing).toBool();
    prefs.fast_forward_tape = file.value("fast_forward_tape", defaults.fast_forward_tape).toBool();
    // Any text other than "positions", a missing key included, gives the default mode.
    prefs.keyboard_mode = file.value(kKeyboardMode).toString() == kPositions
                              ? KeyboardMode::positions
                              : defaults.keyboard_mode;
    for (const QString& path : file.value("recent/files").toStringList())
        if (!path.isEmpty() && prefs.recent.size() < kRecentMax && !prefs.recent.contains(path))
            prefs.recent.append(path);
    // A missing key also reads as the point (0, 0), so whether a position was stored is kept apart
    // from its value.
    prefs.has_window_position = file.contains("window/position");
    prefs.window_position = file.value("window/position").toPoint();
    prefs.window_frame_offset = file.value("window/frame_offset").toPoint();
    // A value out of range is replaced by the default, not moved to the nearest bound: 900 for
    // rewind/every_frames gives 10, not 500. Text that is no number reads as 0, which is below
    // each lower bound used here, and so gives the default too.
    const auto bounded = [&](const char* key, int value, int low, int high) {
        const int v = file.value(key, value).toInt();
        return v >= low && v <= high ? v : value;
    };
    prefs.rewind_every = bounded("rewind/every_frames", defaults.rewind_every, 1, 500);
    prefs.rewind_seconds = bounded("rewind/seconds", defaults.rewind_seconds, 1, 600);
    prefs.rewind_memory_mb = bounded("rewind/memory_mb", defaults.rewind_memory_mb, 4, 1024);
    prefs.rewind_key = bounded("rewind/key", defaults.rewind_key, 1, 0x01FFFFFF);
    const int slot = file.value("slots/current", defaults.state_slot).toInt();
    if (slot >= 1 && slot <= kStateSlotCount)
        prefs.state_slot = slot;
    file.beginGroup("gamepads");
    for (const QString& guid : file.childKeys())
        prefs.pad_maps[guid] = file.value(guid).toString();
    // Groups nest in QSettings: without this the next one would be read as "gamepads/folders".
    file.endGroup();
    // A reference to the file chooser's own map, which is emptied and refilled in place.
    auto& folders = file_dialog_last_folders();
    folders.clear();
    file.beginGroup("folders");
    for (const QString& kind : file.childKeys())
        folders[kind] = file.value(kind).toString();
    file.endGroup();
    for (const QString& path : file.value(kProtectedKey).toStringList())
        if (!path.isEmpty() && prefs.protected_tapes.size() < kProtectedTapesMax)
            prefs.protected_tapes.append(path);
    // The baseline is taken last, once each field has its loaded value; a field set after this
    // line would look like a change of this program's.
    synced = prefs;
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    file.sync(); // what another program wrote meanwhile
    // Only what this program changed is written: QSettings keeps the other keys as the file has
    // them.
    const auto changed = [&](const char* key, auto mine, auto before) {
        // A key the file lacks is written even when unchanged, so the first save also puts the
        // defaults there. When neither holds, the file keeps another program's value, but that
        // value is not read back into prefs.
        if (mine != before || !file.contains(key))
            file.setValue(key, mine);
    };
    changed("format", prefs.format, synced.format);
    changed("integer_scaling", prefs.integer_scaling, synced.integer_scaling);
    changed("smooth_picture", prefs.smooth_picture, synced.smooth_picture);
    changed("fast_forward_typing", prefs.fast_forward_typing, synced.fast_forward_typing);
    changed("fast_forward_tape", prefs.fast_forward_tape, synced.fast_forward_tape);
    // Built as QString so that the lambda compares the texts; bare constants would be compared as
    // pointers.
    changed(kKeyboardMode,
            QString(prefs.keyboard_mode == KeyboardMode::positions ? kPositions : kCharacters),
            QString(synced.keyboard_mode == KeyboardMode::positions ? kPositions : kCharacters));
    // The merged list goes back into prefs, so entries another program added become known here,
    // and removing one later counts as a removal.
    prefs.recent =
        merged(prefs.recent, synced.recent, file.value(kRecentKey).toStringList(), kRecentMax);
    file.setValue(kRecentKey, prefs.recent);
    prefs.protected_tapes = merged(prefs.protected_tapes, synced.protected_tapes,
                                   file.value(kProtectedKey).toStringList(), kProtectedTapesMax);
    file.setValue(kProtectedKey, prefs.protected_tapes);
    // The second test covers the first position ever stored: at (0, 0) it equals the baseline's
    // empty point and would otherwise not be written.
    if (prefs.has_window_position &&
        (prefs.window_position != synced.window_position || !synced.has_window_position))
        file.setValue("window/position", prefs.window_position);
    if (prefs.has_window_position)
        changed("window/frame_offset", prefs.window_frame_offset, synced.window_frame_offset);
    changed("slots/current", prefs.state_slot, synced.state_slot);
    changed("rewind/every_frames", prefs.rewind_every, synced.rewind_every);
    changed("rewind/seconds", prefs.rewind_seconds, synced.rewind_seconds);
    changed("rewind/memory_mb", prefs.rewind_memory_mb, synced.rewind_memory_mb);
    changed("rewind/key", prefs.rewind_key, synced.rewind_key);
    // The controllers this program set up or forgot; the others as the file has them.
    for (auto it = prefs.pad_maps.cbegin(); it != prefs.pad_maps.cend(); ++it)
        if (synced.pad_maps.value(it.key()) != it.value() || !synced.pad_maps.contains(it.key()))
            file.setValue("gamepads/" + it.key(), it.value());
    // Mappings present at the last sync and gone now were forgotten here; one that only the file
    // has is in neither map and stays.
    for (auto it = synced.pad_maps.cbegin(); it != synced.pad_maps.cend(); ++it)
        if (!prefs.pad_maps.contains(it.key()))
            file.remove("gamepads/" + it.key());
    // The folders are not merged: the group is dropped and rewritten from the chooser's map, so
    // that kinds no longer in the map do not linger.
    file.remove("folders");
    for (const auto& [kind, dir] : file_dialog_last_folders())
        file.setValue("folders/" + kind, dir);
    // Forces the write now, so that the status returned below reflects it.
    file.sync();
    synced = prefs;
    return file.status() == QSettings::NoError;
}

void preferences_add_recent(QStringList& recent, const QString& path)
{
    // A relative name is resolved against the current directory, so the same file opened by either
    // form makes one entry. Symbolic links are not resolved.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentMax)
        recent.removeLast();
}

void preferences_remember_protection(const QString& path, bool is_protected)
{
    if (path.isEmpty())
        return;
    // Removed in both cases: an unprotected tape is simply one not in the list, and one protected
    // again moves to the front without a duplicate.
    prefs.protected_tapes.removeAll(path);
    if (is_protected)
        prefs.protected_tapes.prepend(path);
    // New choices go in front, so the one made longest ago is forgotten first.
    while (prefs.protected_tapes.size() > kProtectedTapesMax)
        prefs.protected_tapes.removeLast();
}

bool preferences_protected(const QString& path)
{
    // An exact comparison of texts: the path must be spelled as it was when remembered.
    return prefs.protected_tapes.contains(path);
}
