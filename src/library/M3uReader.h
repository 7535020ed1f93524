#pragma once

#include "library/PlaylistChannel.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QUrl>

// Reads an extended M3U playlist one channel at a time from a device, so a
// large file is never held whole.
//
// A channel is the first address line after its "#EXTINF" (or a bare address
// line, named after itself). "#EXTGRP:", "#EXTVLCOPT:http-user-agent= /
// http-referrer= / http-origin=" and "#KODIPROP:inputstream.adaptive.
// stream_headers=" lines apply to the next channel; the address line may end
// in "|User-Agent=...&Referer=..." too. Other "#" lines are skipped.
// Relative addresses resolve against the playlist's own address or folder.
// An address that is not a network stream (local files, engine-internal
// schemes) is skipped and counted.
//
// Text is UTF-8 (a byte order mark is dropped) until a line is not valid
// UTF-8; from there on the file is read as Latin-1, which keeps every byte.
class M3uReader {
public:
    // `source` is the playlist's address or local path, for relative lines.
    M3uReader(QIODevice& device, const QString& source);

    // The next channel; false at the end of the device.
    bool Next(PlaylistChannel& channel);

    // Programme guide addresses from the header's url-tvg / x-tvg-url.
    const QStringList& GuideAddresses() const { return guides; }
    // Address lines left out: not a network stream, or too long.
    int Skipped() const { return skipped; }
    bool SawHeader() const { return sawHeader; }
    bool IsLatin1() const { return latin1; }

    static constexpr int kMaxNameLength = 255;
    // Longer lines are cut (directives) or skipped (addresses).
    static constexpr int kMaxLineBytes = 64 * 1024;

private:
    struct Pending {
        PlaylistChannel channel;
        QString groupLine; // from #EXTGRP, used when there is no group-title
    };

    bool ReadLine(QString& line, bool& truncated);
    QString Decode(const char* data, qsizetype size);
    void ReadHeader(QStringView line);
    void ReadInfo(QStringView line);
    void ReadVlcOption(QStringView option);
    void ReadHeaderList(QStringView list, PlaylistChannel& channel);
    bool MakeChannel(QStringView line, PlaylistChannel& channel);
    QString Resolve(const QString& address) const;

    QIODevice& device;
    QString source;
    QUrl base;
    QByteArray buffer;
    bool firstLine = true;
    bool latin1 = false;
    bool sawHeader = false;
    int skipped = 0;
    QStringList guides;
    Pending pending;
};

namespace m3utext {
// Drops control characters (below U+0020 and U+007F to U+009F) and cuts to
// `maxLength` UTF-16 units without splitting a surrogate pair.
QString Clean(QStringView text, qsizetype maxLength);
// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(const char* bytes, qsizetype size);
} // namespace m3utext
