// The desktop preferences and their QSettings file.
#include "app/preferences.h"

#include <QFileInfo>
#include <QSettings>

#include "system/user_folders.h"

DesktopPrefs desktop_prefs;

QString preferences_path()
{
    return QString::fromStdString(config_file("desktop.conf"));
}

void preferences_load()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    DesktopPrefs prefs;
    for (const QString& path : file.value("recent/files").toStringList())
        if (!path.isEmpty() && prefs.recent.size() < kRecentMax && !prefs.recent.contains(path))
            prefs.recent.append(path);
    file.beginGroup("folders");
    for (const QString& kind : file.childKeys())
        prefs.last_dirs[kind] = file.value(kind).toString();
    file.endGroup();
    prefs.has_window_position = file.contains("window/position");
    prefs.window_position = file.value("window/position").toPoint();
    desktop_prefs = prefs;
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    file.setValue("recent/files", desktop_prefs.recent);
    file.remove("folders");
    for (const auto& [kind, dir] : desktop_prefs.last_dirs)
        file.setValue("folders/" + kind, dir);
    if (desktop_prefs.has_window_position)
        file.setValue("window/position", desktop_prefs.window_position);
    file.sync();
    return file.status() == QSettings::NoError;
}

void preferences_add_recent(DesktopPrefs& prefs, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    prefs.recent.removeAll(absolute);
    prefs.recent.prepend(absolute);
    while (prefs.recent.size() > kRecentMax)
        prefs.recent.removeLast();
}
