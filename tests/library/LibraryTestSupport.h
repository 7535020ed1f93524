#pragma once

#include "library/PlaylistChannel.h"

#include <QByteArray>
#include <QString>
#include <ostream>

// Readable failures for channels compared in tests.
inline void PrintTo(const PlaylistChannel& c, std::ostream* os)
{
    *os << "{name=\"" << c.name.toStdString() << "\" group=\"" << c.group.toStdString() << "\" logo=\""
        << c.logo.toStdString() << "\" tvgId=\"" << c.tvgId.toStdString() << "\" tvgName=\""
        << c.tvgName.toStdString() << "\" number=\"" << c.number.toStdString() << "\" address=\""
        << c.address.toStdString() << "\" userAgent=\"" << c.userAgent.toStdString() << "\" referrer=\""
        << c.referrer.toStdString() << "\" origin=\"" << c.origin.toStdString() << "\"}";
}

namespace librarytest {

// An extended M3U playlist of `count` channels named "<prefix> N" in groups
// of 100, each with a few attributes, as providers write them.
QByteArray GeneratePlaylist(int count, const QString& prefix);

// gzip-compressed `bytes`, as a server sends them with Content-Encoding: gzip.
QByteArray Gzip(const QByteArray& bytes);

} // namespace librarytest
