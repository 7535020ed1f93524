#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {
namespace {
qint64 failAfter = -1;

bool WriteAll(int fd, const char* data, qint64 size)
{
    qint64 limit = size;
    if (failAfter >= 0 && failAfter < size)
        limit = failAfter;
    qint64 done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, data + done, size_t(limit - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return limit == size;
}
} // namespace

void SetFailAfterBytesForTesting(qint64 bytes) { failAfter = bytes; }

bool Write(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    // mkstemp creates the file 0600; keep the usual permissions of a user file.
    ::fchmod(fd, 0644);
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace atomicfile
