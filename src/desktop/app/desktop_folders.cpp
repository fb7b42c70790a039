// The standard places of the desktop, handed to the core's folders and ROM search.
#include "app/desktop_folders.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "media/user_folders.h"
#include "system/rom_images.h"

namespace {

std::string folder(QStandardPaths::StandardLocation location)
{
    const QString dir = QStandardPaths::writableLocation(location);
    // An unknown location stays empty, since a lone "/" would mean the root folder. cleanPath
    // makes "a/b/" and "a/b" both end as "a/b/".
    return dir.isEmpty() ? std::string() : QDir::cleanPath(dir).toStdString() + "/";
}

} // namespace

int desktop_folders_setup(const QString& start_folder)
{
    user_folders.config = folder(QStandardPaths::AppConfigLocation);
    user_folders.data = folder(QStandardPaths::AppDataLocation);
    user_folders.pictures = folder(QStandardPaths::PicturesLocation);
    rom_data_dirs.clear();
    const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : data)
        rom_data_dirs.push_back(QDir::cleanPath(dir).toStdString());
    user_folders_create();
    // Qt's own state (the file chooser's history, in "QtProject.conf") stays in the
    // program's configuration folder instead of the user's top configuration folder.
    if (!user_folders.config.empty()) {
        const QString config = QString::fromStdString(user_folders.config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
    return user_folders_migrate(start_folder.toStdString());
}
