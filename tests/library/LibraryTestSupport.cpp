#include "LibraryTestSupport.h"

#include <zlib.h>

namespace librarytest {

QByteArray GeneratePlaylist(int count, const QString& prefix)
{
    QByteArray out = "#EXTM3U url-tvg=\"http://guide.example/epg.xml\"\n";
    out.reserve(qsizetype(count) * 200);
    const QByteArray p = prefix.toUtf8();
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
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
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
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

} // namespace librarytest
