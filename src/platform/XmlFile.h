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

} // namespace xmlfile
