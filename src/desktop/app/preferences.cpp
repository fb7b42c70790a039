// The desktop preferences and their file.
#include "app/preferences.h"

#include <QSettings>

#include "media/start_dir.h"
#include "media/wav_tape.h"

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
    prefs.tape_real_speed = file.value("tape_real_speed", defaults.tape_real_speed).toInt() == 1 ? 1 : 0;
    sound_tape_real_speed = prefs.tape_real_speed;
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    prefs.tape_real_speed = sound_tape_real_speed;
    file.setValue("format", prefs.format);
    file.setValue("tape_real_speed", prefs.tape_real_speed);
    file.sync();
    return file.status() == QSettings::NoError;
}
