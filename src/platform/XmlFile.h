#pragma once

#include <QByteArray>
#include <QString>

namespace tinyxml2 {
class XMLDocument;
}

// Reading and writing the program's XML files (settings, favourites,
// language packs) as UTF-8.
namespace xmlfile {

// Reads and parses the whole file; false when it cannot be read or parsed.
bool Parse(const QString& path, tinyxml2::XMLDocument& doc);

// The document as the library prints it, without a terminating zero.
QByteArray Print(const tinyxml2::XMLDocument& doc);

// Moves a file that exists, is not empty and cannot be read or parsed to
// "<path>.unreadable-<date and time>" (never over an earlier one), so that
// nothing overwrites what the user had. True when nothing stands in the way
// of a new file; `keptAs` then receives the new name if the file was moved.
// False when such a file could not be moved; `reason` says why.
bool KeepUnreadableAside(const QString& path, QString* keptAs = nullptr, QString* reason = nullptr);

} // namespace xmlfile
