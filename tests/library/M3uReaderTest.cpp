/*
 * Checks M3uReader on a table of small playlists. The table covers names and commas, group lines,
 * per-channel request headers in three syntaxes, relative addresses, encodings, an address
 * allow-list and stray lines. Further tests cover guide addresses from the header, cutting
 * over-long names and addresses, and incremental reading of a large playlist. Read drains a reader
 * over an in-memory buffer and records the channels, the skipped count and the guide addresses.
 * Each Snippet holds its input, the playlist's own address used to resolve relative entries, the
 * expected channels and the expected skip count.
 */
#include "LibraryTestSupport.h"

#include "library/M3uReader.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct ReadResult {
    std::vector<PlaylistChannel> channels;
    int skipped = 0;
    QStringList guides;
};

ReadResult Read(const QByteArray& content, const QString& source)
{
    // QBuffer needs a non-const byte array, so the input is copied first.
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    M3uReader reader(buffer, source);
    ReadResult result;
    PlaylistChannel channel;
    // The same channel object is refilled on each call and copied into the result.
    while (reader.Next(channel))
        result.channels.push_back(channel);
    result.skipped = reader.Skipped();
    result.guides = reader.GuideAddresses();
    return result;
}

PlaylistChannel Named(const QString& name, const QString& address)
{
    PlaylistChannel c;
    c.name = name;
    c.address = address;
    return c;
}

struct Snippet {
    const char* label;
    QByteArray content;
    QString source;
    std::vector<PlaylistChannel> expected;
    // Channels the reader drops and counts. Dropped lines that are not counted leave this at zero.
    int skipped = 0;
};

const QString kWebList = QStringLiteral("http://lists.example/tv/all.m3u");

std::vector<Snippet> Snippets()
{
    std::vector<Snippet> table;
    {
        PlaylistChannel c = Named("BBC, One", "http://h.example/1.m3u8");
        c.group = "News, World";
        c.logo = "http://logos.example/a,1.png";
        c.tvgId = "bbc.uk";
        c.tvgName = "BBC One";
        c.number = "101";
        table.push_back({"commas inside quoted attributes and the name",
                         "#EXTM3U\n#EXTINF:-1 tvg-id=\"bbc.uk\" tvg-name=\"BBC One\" tvg-chno=\"101\" "
                         "tvg-logo=\"http://logos.example/a,1.png\" group-title=\"News, World\",BBC, One\n"
                         "http://h.example/1.m3u8\n",
                         kWebList, {c}});
    }
    {
        PlaylistChannel fromTvgName = Named("Tagged", "http://h.example/b");
        fromTvgName.tvgName = "Tagged";
        // An empty name after the comma, or a name that is only spaces, falls back to the address.
        // An #EXTINF with no comma at all takes tvg-name.
        table.push_back({"missing name: tvg-name, else the address",
                         "#EXTINF:-1 tvg-id=\"x\",\nhttp://h.example/a\n#EXTINF:-1 tvg-name=\"Tagged\"\nhttp://h.example/b\n"
                         "#EXTINF:-1,   \nhttp://h.example/c\n",
                         kWebList,
                         {[] { PlaylistChannel c = Named("http://h.example/a", "http://h.example/a"); c.tvgId = "x"; return c; }(),
                          fromTvgName, Named("http://h.example/c", "http://h.example/c")}});
    }
    {
        PlaylistChannel a = Named("A", "http://h.example/a");
        a.group = "Sports";
        PlaylistChannel b = Named("B", "http://h.example/b");
        b.group = "Kids";
        // #EXTGRP sets the group of the channel it precedes. For B, group-title overrides it, and
        // C gets no group, so the value does not carry over.
        table.push_back({"#EXTGRP for the next channel; group-title wins",
                         "#EXTM3U\n#EXTINF:-1,A\n#EXTGRP:Sports\nhttp://h.example/a\n"
                         "#EXTINF:-1 group-title=\"Kids\",B\n#EXTGRP:Sports\nhttp://h.example/b\n"
                         "#EXTINF:-1,C\nhttp://h.example/c\n",
                         kWebList, {a, b, Named("C", "http://h.example/c")}});
    }
    {
        PlaylistChannel vlc = Named("VLC", "http://h.example/v");
        vlc.userAgent = "Agent/1.0 (X11; Linux)";
        vlc.referrer = "http://ref.example/";
        vlc.origin = "http://origin.example";
        PlaylistChannel pipe = Named("Pipe", "http://h.example/p.m3u8");
        pipe.userAgent = "Mozilla/5.0 (Pipe)";
        pipe.referrer = "http://ref.example/page?a=1";
        PlaylistChannel kodi = Named("Kodi", "https://h.example/k.mpd");
        kodi.userAgent = "KodiAgent";
        kodi.referrer = "https://kodi.example/";
        kodi.origin = "https://kodi.example";
        // Headers come from option lines before the address, from a percent-encoded suffix after a
        // pipe on the address (which is then stripped), and from a stream_headers property line
        // placed before the next #EXTINF. Unrelated options such as network-caching are ignored,
        // and the plain channel gets none.
        table.push_back({"header fields in all three forms, for one channel each",
                         "#EXTM3U\n#EXTINF:-1,VLC\n#EXTVLCOPT:http-user-agent=Agent/1.0 (X11; Linux)\n"
                         "#EXTVLCOPT:http-referrer=http://ref.example/\n#EXTVLCOPT:http-origin=http://origin.example\n"
                         "#EXTVLCOPT:network-caching=1000\nhttp://h.example/v\n"
                         "#EXTINF:-1,Pipe\nhttp://h.example/p.m3u8|User-Agent=Mozilla%2F5.0%20(Pipe)&Referer=http%3A%2F%2Fref.example%2Fpage%3Fa%3D1\n"
                         "#KODIPROP:inputstream.adaptive.manifest_type=mpd\n"
                         "#KODIPROP:inputstream.adaptive.stream_headers=User-Agent=KodiAgent&Referer=https://kodi.example/&Origin=https://kodi.example\n"
                         "#EXTINF:-1,Kodi\nhttps://h.example/k.mpd\n"
                         "#EXTINF:-1,Plain\nhttp://h.example/plain\n",
                         kWebList, {vlc, pipe, kodi, Named("Plain", "http://h.example/plain")}});
    }
    {
        PlaylistChannel c = Named("Ev[2Jil", "http://h.example/e");
        c.userAgent = "AX-Injected: 1";
        // The escape byte is removed from the name, and the decoded CR LF is removed from the
        // User-Agent value, which leaves one line.
        table.push_back({"control characters never reach a header field",
                         "#EXTINF:-1,Ev\x1b[2Jil\nhttp://h.example/e|User-Agent=A%0D%0AX-Injected:%201\n", kWebList, {c}});
    }
    // Resolved against the list's address: "sub/c.m3u8" stays under /tv/, "/live/r.m3u8" goes to
    // the host root, and "../up.m3u8" climbs one level.
    table.push_back({"relative addresses resolve against the playlist's address",
                     "#EXTINF:-1,Sub\nsub/c.m3u8\n#EXTINF:-1,Root\n/live/r.m3u8\n#EXTINF:-1,Up\n../up.m3u8\n",
                     kWebList,
                     {Named("Sub", "http://lists.example/tv/sub/c.m3u8"), Named("Root", "http://lists.example/live/r.m3u8"),
                      Named("Up", "http://lists.example/up.m3u8")}});
    table.push_back({"relative addresses in a local file are local paths: skipped",
                     "#EXTINF:-1,Local\nsub/c.m3u8\n#EXTINF:-1,Web\nhttp://h.example/w\n", "/home/user/lists/all.m3u",
                     {Named("Web", "http://h.example/w")}, 1});
    table.push_back({"UTF-8 with a byte order mark and CR LF",
                     "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1 group-title=\"Caf\xC3\xA9s\",Caf\xC3\xA9 \xE2\x82\xAC\r\nhttp://h.example/d\r\n",
                     kWebList, {[] { PlaylistChannel c = Named(QStringLiteral("Café €"), "http://h.example/d"); c.group = QStringLiteral("Cafés"); return c; }()}});
    // The first line that is not valid UTF-8 switches decoding for itself and every later line.
    // That is why the valid two-byte sequence in the last name comes out as two characters, while
    // "Plain" before the switch is unaffected.
    table.push_back({"Latin-1 (not UTF-8) keeps every character, from the first invalid line on",
                     "#EXTM3U\n#EXTINF:-1,Plain\nhttp://h.example/p\n#EXTINF:-1,Caf\xE9 \x80 \xFC\nhttp://h.example/l\n"
                     "#EXTINF:-1,\xC3\xA9t\xE9\nhttp://h.example/m\n",
                     kWebList,
                     {Named("Plain", "http://h.example/p"), Named(QStringLiteral("Café € ü"), "http://h.example/l"),
                      Named(QStringLiteral("Ã©té"), "http://h.example/m")}});
    // Ten entries, and only the rtmp address survives. Each of the other nine counts as skipped.
    table.push_back({"addresses outside the allow-list are skipped and counted",
                     "#EXTM3U\n#EXTINF:-1,File\nfile:///etc/passwd\n#EXTINF:-1,Filter\n"
                     "av://lavfi:sine=d=1,ametadata=mode=print:file=/tmp/x\n#EXTINF:-1,Edl\nedl://%20%/etc/hosts\n"
                     "#EXTINF:-1,Path\n/home/user/video.ts\n#EXTINF:-1,Concat\nlavf://concat:/a|/b\n"
                     "#EXTINF:-1,Memory\nmemory://abc\n#EXTINF:-1,Drive\nC:\\video.ts\n"
                     "#EXTINF:-1,Listen\nudp://0.0.0.0:1234?listen=1\n#EXTINF:-1,Demo\norvantix-demo:colour-bars-hd\n"
                     "#EXTINF:-1,Good\nrtmp://h.example/live/good\n",
                     "/home/user/lists/all.m3u", {Named("Good", "rtmp://h.example/live/good")}, 9});
    // A bare address becomes a channel named after itself. An #EXTINF followed by another #EXTINF,
    // or by end of file, is dropped without being counted. A blank line before an address is
    // passed over, and the address is trimmed.
    table.push_back({"bare address lines, other directives, an #EXTINF without an address",
                     "#EXTM3U\nhttp://h.example/bare\n#EXT-X-VERSION:3\n#PLAYLIST:Mine\n#EXTINF:-1,Lost\n"
                     "#EXTINF:-1,Kept\n\n  http://h.example/kept  \n#EXTINF:-1,Trailing\n",
                     kWebList, {Named("http://h.example/bare", "http://h.example/bare"), Named("Kept", "http://h.example/kept")}});
    return table;
}

TEST(M3uReader, ReadsTheSnippetTable)
{
    for (const Snippet& s : Snippets()) {
        SCOPED_TRACE(s.label);
        const ReadResult result = Read(s.content, s.source);
        EXPECT_EQ(result.channels, s.expected);
        EXPECT_EQ(result.skipped, s.skipped);
    }
}

TEST(M3uReader, KeepsGuideAddressesFromTheHeader)
{
    // Both header attributes are split on commas and trimmed. The repeated address is kept once,
    // and the file address is dropped.
    const ReadResult result = Read("#EXTM3U url-tvg=\"http://g.example/1.xml, http://g.example/2.xml.gz\" "
                                   "x-tvg-url=\"http://g.example/1.xml,file:///etc/guide.xml\" tvg-shift=1\n"
                                   "#EXTINF:-1,A\nhttp://h.example/a\n",
                                   kWebList);
    EXPECT_EQ(result.guides, QStringList({"http://g.example/1.xml", "http://g.example/2.xml.gz"}));
    EXPECT_EQ(result.channels.size(), 1u);
}

TEST(M3uReader, CutsLongNamesOnACharacterBoundaryAndLongLines)
{
    // 254 letters then a character outside the BMP: cutting at 255 units
    // would split its surrogate pair.
    const QByteArray longName = QByteArray(254, 'n') + "\xF0\x9F\x93\xBA" + "tail";
    // A 200 KiB name is still read, and cut to 255 characters.
    const QByteArray hugeName = QByteArray(200 * 1024, 'h');
    // A 100 KiB address is not kept. Its channel counts as the one skip, and reading carries on
    // with "After".
    const QByteArray hugeAddress = "http://h.example/" + QByteArray(100 * 1024, 'a');
    const ReadResult result = Read("#EXTINF:-1," + longName + "\nhttp://h.example/long\n#EXTINF:-1," + hugeName
                                       + "\nhttp://h.example/huge\n#EXTINF:-1,Huge address\n" + hugeAddress
                                       + "\n#EXTINF:-1,After\nhttp://h.example/after\n",
                                   kWebList);
    ASSERT_EQ(result.channels.size(), 3u);
    EXPECT_EQ(result.channels[0].name, QString(254, u'n'));
    EXPECT_EQ(result.channels[1].name, QString(255, u'h'));
    EXPECT_EQ(result.channels[1].address, "http://h.example/huge");
    EXPECT_EQ(result.channels[2].name, "After");
    EXPECT_EQ(result.skipped, 1);
}

// The reader takes lines as it needs them: a playlist of any size is never
// read whole before the first channel comes out.
TEST(M3uReader, ReadsTheDeviceAsItGoes)
{
    // 20000 channels; the last, number 19999, falls in group 199.
    QByteArray big = librarytest::GeneratePlaylist(20000, "s");
    QBuffer buffer(&big);
    buffer.open(QIODevice::ReadOnly);
    M3uReader reader(buffer, kWebList);
    PlaylistChannel channel;
    ASSERT_TRUE(reader.Next(channel));
    EXPECT_EQ(channel.name, "s 0");
    // Only the start of the buffer has been consumed when the first channel is returned.
    EXPECT_LT(buffer.pos(), 1024);
    int count = 1;
    while (reader.Next(channel))
        ++count;
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(channel.group, "Group 199");
}

} // namespace
