// The desktop preferences and their file.
#include "app/preferences.h"

#include <QSettings>

#include "media/start_dir.h"

DesktopPrefs prefs;

namespace {

constexpr char kKeyboardMode[] = "keyboard/mode";   // "characters" or "positions"
constexpr char kCharacters[] = "characters";
constexpr char kPositions[] = "positions";

} // namespace

QString preferences_path()
{
    return QString::fromStdString(start_dir) + "desktop.conf";
}

void preferences_load()
{
    const DesktopPrefs defaults;
    QSettings file(preferences_path(), QSettings::IniFormat);
    prefs.format = file.value("format", defaults.format).toInt();
    prefs.keyboard_mode = file.value(kKeyboardMode).toString() == kPositions ? KeyboardMode::positions
                                                                             : defaults.keyboard_mode;
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    file.setValue("format", prefs.format);
    file.setValue(kKeyboardMode, prefs.keyboard_mode == KeyboardMode::positions ? kPositions : kCharacters);
    file.sync();
    return file.status() == QSettings::NoError;
}
