/*
 * Replaces a file by writing a temporary in the same folder, flushing it and renaming it over the
 * target. Write first tries an unnamed O_TMPFILE, which is linked to a random
 * "<target>.tmp-XXXXXXXX" name through /proc/self/fd only once it is complete. It falls back to a
 * named temporary created with O_EXCL when the kernel or file system lacks O_TMPFILE, or when the
 * link fails. The temporary keeps an exclusive flock until the rename, and RemoveStaleTemporaries
 * relies on that lock to tell a running save from a leftover. Three file-level variables, set by
 * the testing functions, shape every save.
 */
#include "platform/AtomicFile.h"

#include "platform/FileLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {
namespace {

qint64 failAfter = -1;
std::function<void(Stage)> stageHook;
bool unnamedAllowed = true;

// This infix is shared by the temporary names and by the prefix RemoveStaleTemporaries matches, so
// the two must stay the same.
constexpr char tempInfix[] = ".tmp-";
// A temporary file younger than this may belong to a save that is only
// about to lock it.
constexpr time_t staleAfterSeconds = 60;

// Closes its descriptor when it leaves scope, so each early return in TryWrite and
// RemoveStaleTemporaries also releases the file and its lock.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

bool WriteAll(int fd, const char* data, qint64 size)
{
    qint64 limit = size;
    // With failAfter at 10 and 100 bytes to write, only 10 are written and the call then reports
    // ENOSPC.
    if (failAfter >= 0 && failAfter < size)
        limit = failAfter;
    qint64 done = 0;
    while (done < limit) {
        // A short write continues from where it stopped, and EINTR retries the same chunk.
        const ssize_t n = ::write(fd, data + done, size_t(limit - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    if (limit != size)
        errno = ENOSPC;
    return limit == size;
}

QByteArray TemporaryName(const QByteArray& target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + tempInfix;
    for (int i = 0; i < 8; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name;
}

// Creates "<target>.tmp-<random>" with 0666 less the umask; -1 and errno on failure.
int CreateNamed(const QByteArray& target, QByteArray& name)
{
    // O_EXCL makes a taken name fail with EEXIST, and up to 100 random names are tried. Any other
    // error is returned at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the unnamed file open as `fd` the name "<target>.tmp-<random>".
bool LinkUnnamed(int fd, const QByteArray& target, QByteArray& name)
{
    // With AT_SYMLINK_FOLLOW, linking /proc/self/fd/N gives a name to the file that descriptor
    // refers to.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void Stop(Stage stage)
{
    if (stageHook)
        stageHook(stage);
}

// One attempt; errno tells why it failed. `linkFailed` is set when only
// naming the unnamed file failed (no /proc), so a named one may still work.
bool TryWrite(const QByteArray& target, const QByteArray& folder, const QByteArray& bytes, bool unnamed,
              bool& linkFailed)
{
    struct stat previous;
    // Only an existing regular file counts as replaced; its permission bits are copied onto the
    // temporary below.
    const bool replacing = ::stat(target.constData(), &previous) == 0 && S_ISREG(previous.st_mode);

    QByteArray name;
    Descriptor file;
    if (unnamed) {
        file.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else {
        file.fd = CreateNamed(target, name);
    }
    if (file.fd < 0)
        return false;
    // Held until the rename: a named temporary that is locked is in use.
    ::flock(file.fd, LOCK_EX);

    bool ok = WriteAll(file.fd, bytes.constData(), bytes.size())
              && (!replacing || ::fchmod(file.fd, previous.st_mode & 07777) == 0) && ::fsync(file.fd) == 0;
    if (ok)
        Stop(Stage::Written);
    if (ok && unnamed) {
        ok = LinkUnnamed(file.fd, target, name);
        linkFailed = !ok;
    }
    if (ok) {
        Stop(Stage::Named);
        // rename swaps the target in one step, so readers see either the old file or the new one.
        ok = ::rename(name.constData(), target.constData()) == 0;
    }
    if (!ok) {
        // errno is saved because unlink may change it, and Write turns errno into `reason`.
        const int error = errno;
        if (!name.isEmpty())
            ::unlink(name.constData());
        errno = error;
        return false;
    }
    // Syncing the folder makes the rename itself durable; the result of that sync is not checked.
    SyncFolder(folder);
    return true;
}

bool UnnamedUnsupported(int error)
{
    // Older kernels give EISDIR, file systems without support EOPNOTSUPP.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

void SetFailAfterBytesForTesting(qint64 bytes) { failAfter = bytes; }
void SetStageHookForTesting(std::function<void(Stage)> hook) { stageHook = std::move(hook); }
void SetUnnamedTemporariesForTesting(bool allowed) { unnamedAllowed = allowed; }

bool Write(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    bool linkFailed = false;
    bool ok = false;
    if (unnamedAllowed) {
        ok = TryWrite(target, folder, bytes, true, linkFailed);
        // Only a failed link or an unsupported O_TMPFILE leads to a second, named try. Write,
        // fsync and rename errors end the save.
        if (!ok && (linkFailed || UnnamedUnsupported(errno)))
            ok = TryWrite(target, folder, bytes, false, linkFailed);
    } else {
        ok = TryWrite(target, folder, bytes, false, linkFailed);
    }
    if (!ok && reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    return ok;
}

void RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1String(tempInfix);
    const time_t now = ::time(nullptr);
    // The glob may also treat characters of the file name as wildcards, so each entry is checked
    // again for the exact prefix.
    for (const QString& entry : folder.entryList({prefix + '*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.startsWith(prefix))
            continue;
        const QByteArray name = QFile::encodeName(folder.absoluteFilePath(entry));
        // The file is opened without following a symbolic link and without blocking, then must
        // prove to be a regular file.
        const Descriptor file(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened;
        if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // Files changed within the last 60 seconds are left alone.
        if (now - opened.st_mtime < staleAfterSeconds)
            continue;
        // A save that still runs holds the lock.
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat named;
        // The name must still lead to the file that was opened and locked; otherwise a file placed
        // under that name in the meantime would be removed.
        if (::lstat(name.constData(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        if (::unlink(name.constData()) == 0)
            qCInfo(lcFiles) << "removed the temporary file of an interrupted save:" << folder.absoluteFilePath(entry);
    }
}

} // namespace atomicfile
