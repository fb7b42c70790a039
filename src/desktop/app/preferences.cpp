// The desktop preferences and their file.
#include "app/preferences.h"

#include <QFileInfo>
#include <QSettings>

#include "dialogs/file_dialog.h"
#include "media/user_folders.h"
#include "system/state_slots.h"

DesktopPrefs prefs;

namespace {

constexpr char kKeyboardMode[] = "keyboard/mode"; // "characters" or "positions"
constexpr char kCharacters[] = "characters";
constexpr char kPositions[] = "positions";

} // namespace

QString preferences_path()
{
    return QString::fromStdString(config_file("desktop.conf"));
}

void preferences_load()
{
    const DesktopPrefs defaults;
    QSettings file(preferences_path(), QSettings::IniFormat);
    prefs = defaults;
    prefs.format = file.value("format", defaults.format).toInt();
    prefs.integer_scaling = file.value("integer_scaling", defaults.integer_scaling).toBool();
    prefs.smooth_picture = file.value("smooth_picture", defaults.smooth_picture).toBool();
    prefs.fast_forward_typing =
        file.value("fast_forward_typing", defaults.fast_forward_typing).toBool();
    prefs.fast_forward_tape = file.value("fast_forward_tape", defaults.fast_forward_tape).toBool();
    prefs.keyboard_mode = file.value(kKeyboardMode).toString() == kPositions
                              ? KeyboardMode::positions
                              : defaults.keyboard_mode;
    for (const QString& path : file.value("recent/files").toStringList())
        if (!path.isEmpty() && prefs.recent.size() < kRecentMax && !prefs.recent.contains(path))
            prefs.recent.append(path);
    prefs.has_window_position = file.contains("window/position");
    prefs.window_position = file.value("window/position").toPoint();
    prefs.window_frame_offset = file.value("window/frame_offset").toPoint();
    const int slot = file.value("slots/current", defaults.state_slot).toInt();
    if (slot >= 1 && slot <= kStateSlotCount)
        prefs.state_slot = slot;
    file.beginGroup("gamepads");
    for (const QString& guid : file.childKeys())
        prefs.pad_maps[guid] = file.value(guid).toString();
    file.endGroup();
    auto& folders = file_dialog_last_folders();
    folders.clear();
    file.beginGroup("folders");
    for (const QString& kind : file.childKeys())
        folders[kind] = file.value(kind).toString();
    file.endGroup();
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    file.setValue("format", prefs.format);
    file.setValue("integer_scaling", prefs.integer_scaling);
    file.setValue("smooth_picture", prefs.smooth_picture);
    file.setValue("fast_forward_typing", prefs.fast_forward_typing);
    file.setValue("fast_forward_tape", prefs.fast_forward_tape);
    file.setValue(kKeyboardMode,
                  prefs.keyboard_mode == KeyboardMode::positions ? kPositions : kCharacters);
    file.setValue("recent/files", prefs.recent);
    if (prefs.has_window_position) {
        file.setValue("window/position", prefs.window_position);
        file.setValue("window/frame_offset", prefs.window_frame_offset);
    }
    file.setValue("slots/current", prefs.state_slot);
    file.remove("gamepads");
    for (auto it = prefs.pad_maps.cbegin(); it != prefs.pad_maps.cend(); ++it)
        file.setValue("gamepads/" + it.key(), it.value());
    file.remove("folders");
    for (const auto& [kind, dir] : file_dialog_last_folders())
        file.setValue("folders/" + kind, dir);
    file.sync();
    return file.status() == QSettings::NoError;
}

void preferences_add_recent(QStringList& recent, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentMax)
        recent.removeLast();
}
