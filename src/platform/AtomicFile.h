#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` with `bytes` so that a crash, a kill or a full disk at any
// moment leaves either the previous complete file or the new complete one:
// the bytes go to a temporary file in the same folder, are flushed to disk,
// and the temporary file is renamed over the target. Returns false (and
// leaves the previous file untouched) when any step fails.
namespace atomicfile {

bool Write(const QString& path, const QByteArray& bytes);

// Tests make the write fail after this many bytes (negative: never).
void SetFailAfterBytesForTesting(qint64 bytes);

} // namespace atomicfile
