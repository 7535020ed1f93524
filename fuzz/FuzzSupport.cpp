/*
 * Gives the fuzz targets a scratch folder for the process, file writing, silenced Qt logging and
 * failure by abort. ScratchFolder creates the folder lazily and caches its path with a trailing
 * slash, which ClearScratchFolder and callers append names to. Setup problems go through Fail, and
 * libFuzzer treats its abort as a crash.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzsupport {

const QString& ScratchFolder()
{
    // The static unique_ptr keeps the QTemporaryDir alive until static destruction, which deletes
    // the folder at exit; the lambda runs only on the first call.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvantix-fuzz-XXXXXX"));
        if (!made->isValid())
            Fail("cannot make a scratch folder");
        return made;
    }();
    static const QString path = folder->path() + QLatin1Char('/');
    return path;
}

void ClearScratchFolder()
{
    QDir folder(ScratchFolder());
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A symlink to a folder is deleted as a link, so removeRecursively never follows it out of
        // the scratch folder.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write is treated as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write a scratch file", path);
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void QuietLogging()
{
    static const bool installed = [] {
        // The static's initializer installs the handler only once, so calling this for every input
        // costs nothing.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)installed;
}

void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzzsupport
