#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Helpers shared by the fuzz targets.
namespace fuzzsupport {

// A folder of this process's own, made on first use and removed at exit.
// Ends with "/".
const QString& ScratchFolder();

// Empties the scratch folder (files and folders alike).
void ClearScratchFolder();

// Writes `bytes` to `path`, making the folders on the way; aborts on failure.
void WriteFile(const QString& path, const QByteArray& bytes);

QByteArray Bytes(const uint8_t* data, size_t size);

// Silences Qt's logging (the readers warn about every bad file) once.
void QuietLogging();

// A failed property: prints `what` and aborts, which libFuzzer reports as a
// crash and saves the input.
[[noreturn]] void Fail(const char* what, const QString& detail = QString());

inline void Require(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition)
        Fail(what, detail);
}

} // namespace fuzzsupport
