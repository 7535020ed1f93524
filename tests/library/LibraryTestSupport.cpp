/*
 * Builds test inputs in memory. It makes an extended M3U playlist with tvg attributes, gzip and xz
 * encodings of any bytes, and an XMLTV guide of evenly spaced half-hour programmes. Each function
 * returns the whole result as one byte array, so tests can write it to a file, serve it over HTTP
 * or read it from a buffer.
 */
#include "LibraryTestSupport.h"

#include <QDateTime>
#include <lzma.h>
#include <zlib.h>

namespace librarytest {

QByteArray GeneratePlaylist(int count, const QString& prefix)
{
    // The header names a guide address, as provider playlists often do.
    QByteArray out = "#EXTM3U url-tvg=\"http://guide.example/epg.xml\"\n";
    out.reserve(qsizetype(count) * 200);
    const QByteArray p = prefix.toUtf8();
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // 100 channels per group: channel 250 falls in "Group 2".
        const QByteArray group = QByteArray::number(i / 100);
        out += "#EXTINF:-1 tvg-id=\"" + p + n + ".example\" tvg-name=\"" + p + " " + n
             + "\" tvg-logo=\"http://logos.example/" + n + ".png\" group-title=\"Group " + group + "\"," + p + " " + n
             + "\nhttp://streams.example/live/" + p + "/" + n + "/index.m3u8\n";
    }
    return out;
}

QByteArray Gzip(const QByteArray& bytes)
{
    z_stream stream = {};
    // A window of 15 plus 16 asks zlib for a gzip wrapper rather than a bare zlib stream, which
    // matches what Content-Encoding: gzip and .gz files carry.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single Z_FINISH call completes into this
    // buffer. It is then cut to total_out.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray Xz(const QByteArray& bytes)
{
    // The bound covers any input, so one call encodes the whole stream. The buffer is then cut to
    // the bytes written.
    QByteArray out(qsizetype(lzma_stream_buffer_bound(size_t(bytes.size()))), Qt::Uninitialized);
    size_t written = 0;
    // Preset 6 with a CRC64 check.
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(bytes.constData()),
                            size_t(bytes.size()), reinterpret_cast<uint8_t*>(out.data()), &written, size_t(out.size()));
    out.resize(qsizetype(written));
    return out;
}

QByteArray GenerateGuide(int channels, int perChannel, qint64 start, const QString& prefix)
{
    const QByteArray p = prefix.toUtf8();
    auto time = [](qint64 utc) {
        // Shifts the instant by an hour and labels it +0100, so the text names the same UTC moment
        // as `utc`. For example, a programme at 12:00 UTC is written as 13:00 +0100.
        return QDateTime::fromSecsSinceEpoch(utc + 3600, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1() + " +0100";
    };
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n";
    // All channel elements come before any programme.
    for (int c = 0; c < channels; ++c) {
        const QByteArray n = QByteArray::number(c);
        out += "<channel id=\"" + p + n + ".example\"><display-name>" + p + n + "</display-name></channel>\n";
    }
    for (int c = 0; c < channels; ++c) {
        const QByteArray n = QByteArray::number(c);
        for (int i = 0; i < perChannel; ++i) {
            // Programme i starts i half-hours after `start`, and each programme ends where the
            // next begins. 48 of them cover a day.
            const qint64 s = start + i * 1800;
            out += "<programme start=\"" + time(s) + "\" stop=\"" + time(s + 1800) + "\" channel=\"" + p + n
                 + ".example\"><title>" + p + " show " + QByteArray::number(i) + "</title><desc>About " + p
                 + " show " + QByteArray::number(i) + " on channel " + n + ".</desc></programme>\n";
        }
    }
    out += "</tv>\n";
    return out;
}

} // namespace librarytest
