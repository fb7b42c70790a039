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
    prefs.integer_scaling = file.value("integer_scaling", defaults.integer_scaling).toBool();
    prefs.smooth_picture = file.value("smooth_picture", defaults.smooth_picture).toBool();
    prefs.fast_forward_typing =
        file.value("fast_forward_typing", defaults.fast_forward_typing).toBool();
    prefs.fast_forward_tape = file.value("fast_forward_tape", defaults.fast_forward_tape).toBool();
    prefs.keyboard_mode = file.value(kKeyboardMode).toString() == kPositions ? KeyboardMode::positions
                                                                             : defaults.keyboard_mode;
}

bool preferences_save()
{
    QSettings file(preferences_path(), QSettings::IniFormat);
    file.setValue("format", prefs.format);
    file.setValue("integer_scaling", prefs.integer_scaling);
    file.setValue("smooth_picture", prefs.smooth_picture);
    file.setValue("fast_forward_typing", prefs.fast_forward_typing);
    file.setValue("fast_forward_tape", prefs.fast_forward_tape);
    file.setValue(kKeyboardMode, prefs.keyboard_mode == KeyboardMode::positions ? kPositions : kCharacters);
    file.sync();
    return file.status() == QSettings::NoError;
}
