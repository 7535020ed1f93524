/*
 * Wraps a QTemporaryDir made from a template under the test work folder; Write and Read take paths
 * relative to it.
 */
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ScratchFolder::ScratchFolder()
    : dir([] {
          // QTemporaryDir does not create the parent folder, so it is made before the template is
          // used.
          QDir().mkpath(ORVANTIX_TEST_WORK_DIR);
          return QString(ORVANTIX_TEST_WORK_DIR "/scratch-XXXXXX");
      }())
{
}

void ScratchFolder::Write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = Path() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray ScratchFolder::Read(const QString& relative) const
{
    QFile file(Path() + relative);
    // A missing or unreadable file reads as an empty array, like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
