#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Replaces `path` with `bytes` so that a crash, a kill or a full disk at any
// moment leaves either the previous complete file or the new complete one:
// the bytes go to a temporary file in the same folder, are flushed to disk,
// and the temporary file is renamed over the target.
//
// Where the file system allows it the temporary file has no name until it
// is complete (O_TMPFILE), so an interrupted save leaves nothing behind.
// Elsewhere it is "<name>.tmp-<random>", locked while it is written, and
// RemoveStaleTemporaries clears what interrupted saves left.
//
// A replaced file keeps its permission bits; a new one gets 0666 less the
// process's umask.
namespace atomicfile {

// Returns false (and leaves the previous file untouched) when any step
// fails; `reason` then receives the system's text for the error.
bool Write(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Removes the temporary files of `path` that are older than a minute and
// that no running save holds.
void RemoveStaleTemporaries(const QString& path);

// Tests make the write fail after this many bytes (negative: never), with
// the error a full disk gives.
void SetFailAfterBytesForTesting(qint64 bytes);

// Tests stop a save at a stage to interrupt it there.
enum class Stage {
    Written, // the bytes are on disk, the temporary file may have no name
    Named,   // the temporary file has its name, the target is not replaced yet
};
void SetStageHookForTesting(std::function<void(Stage)> hook);

// Tests act as on a file system without unnamed temporary files.
void SetUnnamedTemporariesForTesting(bool allowed);

} // namespace atomicfile
