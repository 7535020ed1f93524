/*
 * Finds the program's folders. ProgramFolder uses a test override first, then the installed share
 * layout, then the executable's folder. CataloguePlaces builds on ProgramFolder.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace folders {
namespace {
QString programFolderOverride;
}

void SetProgramFolderForTesting(const QString& folder) { programFolderOverride = folder; }

QString ProgramFolder()
{
    if (!programFolderOverride.isEmpty())
        return programFolderOverride;
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Installed layout: <prefix>/bin/orvantix with files in <prefix>/share/orvantix.
    const QString installed = QDir::cleanPath(exeDir + "/../share/orvantix");
    // The share layout is chosen only when the executable's folder has no Languages entry and the
    // share folder has one.
    if (!QFileInfo::exists(exeDir + "/Languages") && QFileInfo::exists(installed + "/Languages"))
        return installed + "/";
    return exeDir + "/";
}

QString DataFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, like an unset one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.config";
    const QString folder = base + "/Orvantix";
    QDir().mkpath(folder); // also makes a missing ~/.config
    return folder + "/";
}

QStringList CataloguePlaces(const QString& name)
{
    QStringList places = {QDir::current().absoluteFilePath(name)};
    const QString beside = QDir::cleanPath(ProgramFolder() + name);
    // Both paths are cleaned before they are compared, so one folder reached two ways is listed
    // only once.
    if (QDir::cleanPath(places.first()) != beside)
        places << beside;
    return places;
}

} // namespace folders
