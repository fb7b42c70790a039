// The desktop preferences and their file.
#include "app/preferences.h"

#include <QSettings>

#include "media/start_dir.h"

DesktopPrefs prefs;

QString preferences_path()
{
    return QString::fromStdString(start_dir) + "desktop.conf";
}

void preferences_load()
{
    const DesktopPrefs defaults;
    QSettings file(preferences_path(), QSettings::IniFormat);
    prefs.format = file.value("format", defaults.format).toInt();
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    file.setValue("format", prefs.format);
    file.sync();
    return file.status() == QSettings::NoError;
}
