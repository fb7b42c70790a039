// The standard places of the desktop, handed to the core's folders and ROM search.
#include "app/desktop_folders.h"

#include <QDir>
#include <QStandardPaths>

#include "media/user_folders.h"
#include "system/rom_images.h"

namespace {

std::string folder(QStandardPaths::StandardLocation location)
{
    const QString dir = QStandardPaths::writableLocation(location);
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
    return user_folders_migrate(start_folder.toStdString());
}
