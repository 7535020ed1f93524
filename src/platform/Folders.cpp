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
    if (!QFileInfo::exists(exeDir + "/Languages") && QFileInfo::exists(installed + "/Languages"))
        return installed + "/";
    return exeDir + "/";
}

QString DataFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.config";
    const QString folder = base + "/Orvantix";
    QDir().mkpath(folder); // also makes a missing ~/.config
    return folder + "/";
}

QString FindCatalogue(const QString& name)
{
    const QString local = QDir::current().absoluteFilePath(name);
    if (QFileInfo::exists(local))
        return local;
    const QString beside = ProgramFolder() + name;
    if (QFileInfo::exists(beside))
        return beside;
    return local;
}

} // namespace folders
