/*
 * Tests the channel-list readers and the writer's checks. M3uPlaylist and TsvChannelList turn file
 * bytes into ChannelList rows, GroupTitleGenre maps M3U group titles onto genre keys,
 * CatalogueWriter::Check validates rows before writing, and channelname::Cut bounds name length.
 * Each reader is given literal bytes, and its rows, line numbers and error texts are compared with
 * expected values. The name-length test sends the same names through Cut and through both readers,
 * so all three keep one rule.
 */
#include "catalogue/CatalogueWriter.h"
#include "catalogue/ChannelName.h"
#include "catalogue/GroupTitleGenre.h"
#include "catalogue/M3uPlaylist.h"
#include "catalogue/TsvChannelList.h"

#include <gtest/gtest.h>

TEST(M3uPlaylist, ReadsNamesGroupsAndAddresses)
{
    // Covers a byte-order mark, CR LF, a header with attributes, an option line, a blank line
    // between entries, a tvg-name holding a comma, spaces around a name, an #EXTGRP group and a
    // bare address with no #EXTINF. A final #EXTINF with no address is dropped, leaving four
    // channels.
    const QByteArray playlist =
        "\xEF\xBB\xBF#EXTM3U x-tvg-url=\"http://guide\"\r\n"
        "#EXTINF:-1 tvg-id=\"a.de\" group-title=\"News\",Alpha (720p) [Geo-blocked]\r\n"
        "#EXTVLCOPT:http-user-agent=Mozilla/5.0\r\n"
        "http://alpha/live.m3u8\r\n"
        "\r\n"
        "#EXTINF:-1 tvg-name=\"B, with comma\" group-title=\"Undefined;Sports\", Bravo \r\n"
        "http://bravo/live.m3u8\r\n"
        "#EXTINF:-1,Charlie\r\n"
        "#EXTGRP:Kids\r\n"
        "http://charlie/x\r\n"
        "http://bare/address\r\n"
        "#EXTINF:-1 group-title=\"music\",Dangling entry without address\r\n";
    const ChannelList list = M3uPlaylist::Parse(playlist, QStringLiteral("Germany"));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.channels.size(), 4u);

    const struct {
        const char* name;
        const char* url;
        const char* genre;
        int line;
    } expected[] = {
        {"Alpha (720p) [Geo-blocked]", "http://alpha/live.m3u8", "News", 4},
        {"Bravo", "http://bravo/live.m3u8", "Sport", 7},
        {"Charlie", "http://charlie/x", "Kids", 10},
        {"http://bare/address", "http://bare/address", "Other", 11},
    };
    for (size_t i = 0; i < 4; ++i) {
        const ChannelEntry& c = list.channels[i];
        EXPECT_EQ(c.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(c.url, QString::fromUtf8(expected[i].url));
        EXPECT_EQ(c.genre, QString::fromUtf8(expected[i].genre)) << expected[i].name;
        // The country is the one passed to Parse, not one read from the playlist.
        EXPECT_EQ(c.country, QStringLiteral("Germany"));
        EXPECT_EQ(c.line, expected[i].line);
    }
}

// Titles match regardless of case and surrounding spaces, and a title of parts split by ; or ,
// still yields one key, as Religious;Movies gives Movies. A title that only contains a keyword,
// like Newsroom, falls to Other, as do an empty title and Undefined.
TEST(GroupTitleGenre, MapsCategoriesOntoGenreKeys)
{
    const struct {
        const char* title;
        const char* genre;
    } cases[] = {
        {"News", "News"},           {"news", "News"},           {"Weather", "News"},
        {"SHOPPING", "Shopping"},   {"Shop", "Shopping"},       {"Animation;Kids", "Kids"},
        {"Religious;Movies", "Movies"}, {" series ", "Movies"}, {"Comedy,Music", "Entertainment"},
        {"Gaming", "Games"},        {"Undefined", "Other"},     {"", "Other"},
        {"Newsroom", "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupTitleGenre::Map(QString::fromUtf8(c.title)), QString::fromUtf8(c.genre)) << c.title;
}

TEST(TsvChannelList, ReadsRowsAndReportsBadLines)
{
    const ChannelList good = TsvChannelList::Parse("name\turl\tgenre\tcountry\r\n"
                                                   "Ünïcode\thttp://u\tNews\tUSA Local\r\n"
                                                   "\n"
                                                   "Two\thttp://t\tKids\tJapan\n");
    ASSERT_TRUE(good.ok()) << good.error.toStdString();
    ASSERT_EQ(good.channels.size(), 2u);
    EXPECT_EQ(good.channels[0].name, QString::fromUtf8("Ünïcode"));
    EXPECT_EQ(good.channels[0].country, QStringLiteral("USA Local"));
    EXPECT_EQ(good.channels[1].line, 4);

    const struct {
        QByteArray content;
        const char* error;
    } bad[] = {
        {"", "line 1: the header"},
        {"name\turl\tgenre\n", "line 1: the header"},
        {"name\turl\tgenre\tcountry\nA\thttp://a\tNews\n", "line 2: expected 4"},
        {"name\turl\tgenre\tcountry\nA\thttp://a\tNews\tUSA\nB\thttp://b\tNews\tUSA\textra\n", "line 3: expected 4"},
    };
    for (const auto& c : bad) {
        const ChannelList list = TsvChannelList::Parse(c.content);
        // Only the start of the message is pinned, so the wording after the line and reason may
        // change.
        EXPECT_TRUE(list.error.startsWith(QString::fromUtf8(c.error))) << list.error.toStdString();
        EXPECT_TRUE(list.channels.empty());
    }
}

TEST(CatalogueWriter, ChecksKeysAndAddressesBeforeWriting)
{
    auto entry = [](const char* url, const char* genre, const char* country) {
        return ChannelEntry{QStringLiteral("Name"), QString::fromUtf8(url), QString::fromUtf8(genre),
                            QString::fromUtf8(country), 9};
    };
    // Names may hold tabs but no other C0 control, no DEL and no C1 control. A sixth field gives
    // the line the name was read from, and name errors then report that line instead of the
    // address line.
    const struct {
        ChannelEntry channel;
        const char* error;
    } cases[] = {
        {entry("http://a", "News", "USA"), ""},
        {entry("http://a", "news", "USA"), "line 9: unknown genre \"news\""},
        {entry("http://a", "News", "Usa"), "line 9: unknown country \"Usa\""},
        {entry("http://a", "News", "Canada Local "), "line 9: unknown country \"Canada Local \""},
        {entry("  ", "News", "USA"), "line 9: empty address"},
        {{QStringLiteral("Long"), QString(65529, QLatin1Char('x')), QStringLiteral("News"), QStringLiteral("USA"), 9},
         "line 9: address longer than 65528 bytes"},
        // Only network streams and the built-in demo names.
        {entry("orvantix-demo:pink-noise", "News", "USA"), ""},
        {entry("rtmp://example.org/live", "News", "USA"), ""},
        {entry("av://lavfi:sine=d=1,ametadata=mode=print:file=/tmp/x", "News", "USA"),
         "line 9: address refused: the scheme \"av\" is not a network stream"},
        {entry("file:///etc/passwd", "News", "USA"), "line 9: address refused: a local file from a channel list"},
        {entry("/etc/passwd", "News", "USA"), "line 9: address refused: a local file from a channel list"},
        {entry("tcp://0.0.0.0:18099?listen", "News", "USA"), "line 9: address refused: the scheme \"tcp\" is not a network stream"},
        {entry("udp://0.0.0.0:1234?listen=1", "News", "USA"), "line 9: address refused: the address asks to listen for connections"},
        {entry("orvantix-demo:unknown", "News", "USA"), "line 9: address refused: the scheme \"orvantix-demo\" is not a network stream"},
        // Names: control characters are refused, tabs are not; an M3U name
        // is reported on the line it was read from.
        {{QString::fromUtf8("Tab\tName"), QStringLiteral("http://a"), QStringLiteral("News"), QStringLiteral("USA"), 9}, ""},
        {{QString::fromUtf8("Title\x1b]0;owned\x07"), QStringLiteral("http://a"), QStringLiteral("News"), QStringLiteral("USA"), 9},
         "line 9: the name holds the control character U+001B"},
        {{QStringLiteral("Line\nbreak"), QStringLiteral("http://a"), QStringLiteral("News"), QStringLiteral("USA"), 9, 8},
         "line 8: the name holds the control character U+000A"},
        {{QStringLiteral("C1 ") + QChar(0x9B), QStringLiteral("http://a"), QStringLiteral("News"), QStringLiteral("USA"), 9},
         "line 9: the name holds the control character U+009B"},
        {{QStringLiteral("Delete") + QChar(0x7F), QStringLiteral("http://a"), QStringLiteral("News"), QStringLiteral("USA"), 9},
         "line 9: the name holds the control character U+007F"},
    };
    // Each row is checked alone, as a one-element list.
    for (const auto& c : cases)
        EXPECT_EQ(CatalogueWriter::Check({c.channel}), QString::fromUtf8(c.error));
}

// Names of any length from a list keep at most 255 UTF-16 units, never half
// of a character outside the Basic Multilingual Plane.
TEST(ChannelName, ReadersKeepAtMost255UnitsOnACharacterBoundary)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xBA"); // U+1F4FA, two units
    // In the last two cases, a cut at 255 that would fall between the two units of the pair drops
    // the whole pair, leaving 254 units. A pair that ends exactly at unit 255 is kept.
    const struct {
        const char* label;
        QString name;
        QString kept;
    } cases[] = {
        {"short", "News 24", "News 24"},
        {"exactly 255", QString(255, 'n'), QString(255, 'n')},
        {"one more", QString(256, 'n'), QString(255, 'n')},
        {"huge", QString(1 << 20, 'n'), QString(255, 'n')},
        {"pair across the cut", QString(254, 'n') + emoji + "x", QString(254, 'n')},
        {"pair before the cut", QString(253, 'n') + emoji + "x", QString(253, 'n') + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(channelname::Cut(c.name), c.kept);
        // The same name written into a TSV row and into an M3U #EXTINF line must come back cut in
        // the same way.
        const ChannelList tsv = TsvChannelList::Parse("name\turl\tgenre\tcountry\n" + c.name.toUtf8() + "\thttp://a\tNews\tUSA\n");
        ASSERT_EQ(tsv.channels.size(), 1u);
        EXPECT_EQ(tsv.channels[0].name, c.kept);
        const ChannelList m3u = M3uPlaylist::Parse("#EXTM3U\n#EXTINF:-1," + c.name.toUtf8() + "\nhttp://a\n", "USA");
        ASSERT_EQ(m3u.channels.size(), 1u);
        EXPECT_EQ(m3u.channels[0].name, c.kept);
    }
    // An address without a name names the channel, cut the same way.
    const QString address = "http://example.org/" + QString(400, 'a');
    // A line with no #EXTM3U header and no #EXTINF still yields one channel; its name is the
    // address cut to 255 units, and the url keeps all 419 characters.
    const ChannelList unnamed = M3uPlaylist::Parse(address.toUtf8() + "\n", "USA");
    ASSERT_EQ(unnamed.channels.size(), 1u);
    EXPECT_EQ(unnamed.channels[0].name, address.left(255));
    EXPECT_EQ(unnamed.channels[0].url, address);
}
