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
// xz-compressed `bytes`, as `xz` writes them.
QByteArray Xz(const QByteArray& bytes);

// An XMLTV guide of `channels` channels "<prefix>N" (id "<prefix>N.example"),
// each with `perChannel` half-hour programmes titled "<prefix> show N" from
// `start` (seconds since the epoch, UTC) on, written with a +0100 offset.
QByteArray GenerateGuide(int channels, int perChannel, qint64 start, const QString& prefix);

} // namespace librarytest
