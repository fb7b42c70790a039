// The desktop preferences file.
#include "app/preferences.h"

#include <QSettings>
#include <QString>

#include "media/start_dir.h"

DesktopPrefs desktop_prefs;

namespace {

constexpr char kFileName[] = "tarvik-desktop.ini";
constexpr char kKeyboardMode[] = "keyboard/mode";
constexpr char kCharacters[] = "characters";
constexpr char kPositions[] = "positions";

QString path()
{
    return QString::fromStdString(start_dir) + kFileName;
}

} // namespace

void preferences_load()
{
    desktop_prefs = DesktopPrefs{};
    const QSettings f(path(), QSettings::IniFormat);
    if (f.value(kKeyboardMode).toString() == kPositions)
        desktop_prefs.keyboard_mode = KeyboardMode::positions;
}

bool preferences_save()
{
    QSettings f(path(), QSettings::IniFormat);
    f.setValue(kKeyboardMode, desktop_prefs.keyboard_mode == KeyboardMode::positions ? kPositions : kCharacters);
    f.sync();
    return f.status() == QSettings::NoError;
}
