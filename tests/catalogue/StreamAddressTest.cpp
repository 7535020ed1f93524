/*
 * Checks streamaddress::Check against a table of addresses, each with the Kind expected for
 * Origin::Outside and for Origin::User. Network schemes pass from either origin. Engine-internal
 * schemes, listening addresses and malformed text are refused. A known demo name becomes a filter
 * graph, and a local path is accepted only from the user and only when it names an existing
 * regular file. IsNetworkStream must agree with the Outside verdict on every row.
 */
#include "catalogue/StreamAddress.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

using streamaddress::Kind;
using streamaddress::Origin;

namespace {

// One address with its expected Kind for each origin; the two columns agree in every table row,
// and local files, where they differ, are tested separately with a real file.
struct AddressCase {
    const char* address;
    Kind fromOutside;
    Kind fromUser;
};

// Addresses seen in real playlists and the ones an attacker would put there.
const AddressCase kCases[] = {
    {"http://127.0.0.1:8080/live.ts", Kind::Network, Kind::Network},
    {"HTTPS://example.org/a.m3u8", Kind::Network, Kind::Network},
    {"rtmp://example.org/live/x", Kind::Network, Kind::Network},
    {"rtsp://example.org:554/s", Kind::Network, Kind::Network},
    {"udp://@239.0.0.1:1234", Kind::Network, Kind::Network},
    {"rtp://239.0.0.1:5004", Kind::Network, Kind::Network},
    {"mms://example.org/s", Kind::Network, Kind::Network},
    {"srt://example.org:9000", Kind::Network, Kind::Network},
    {"http://example.org/listen/radio.mp3", Kind::Network, Kind::Network},
    // Engine-internal schemes that read files, devices or write files.
    {"av://lavfi:sine=d=1,ametadata=mode=print:file=/tmp/x", Kind::Refused, Kind::Refused},
    {"av://x11grab", Kind::Refused, Kind::Refused},
    {"lavf://concat:/etc/passwd", Kind::Refused, Kind::Refused},
    {"edl://%10%/etc/passwd", Kind::Refused, Kind::Refused},
    {"memory://abc", Kind::Refused, Kind::Refused},
    {"fd://0", Kind::Refused, Kind::Refused},
    {"fdclose://3", Kind::Refused, Kind::Refused},
    {"data:text/plain,abc", Kind::Refused, Kind::Refused},
    {"appending:///tmp/x", Kind::Refused, Kind::Refused},
    {"concat:/a|/b", Kind::Refused, Kind::Refused},
    {"subfile:,start,0,end,9,:/etc/passwd", Kind::Refused, Kind::Refused},
    {"crypto:http://example.org/x", Kind::Refused, Kind::Refused},
    {"hls:http://example.org/x", Kind::Refused, Kind::Refused},
    {"ffmpeg://http://example.org/x", Kind::Refused, Kind::Refused},
    {"dvb://1", Kind::Refused, Kind::Refused},
    {"tcp://0.0.0.0:18099?listen", Kind::Refused, Kind::Refused},
    // Addresses that ask the engine to accept connections.
    {"rtmp://0.0.0.0:1935/live?listen=1", Kind::Refused, Kind::Refused},
    {"srt://:9000?mode=listener", Kind::Refused, Kind::Refused},
    {"udp://0.0.0.0:1234?LISTEN", Kind::Refused, Kind::Refused},
    // Malformed or hidden.
    {"", Kind::Refused, Kind::Refused},
    {"http:example.org", Kind::Refused, Kind::Refused},
    {"http://example.org/\nfile:///etc/passwd", Kind::Refused, Kind::Refused},
    {"/etc/passwd-does-not-exist", Kind::Refused, Kind::Refused},
    // Demo channels are names inside the program, whatever the origin.
    {"orvantix-demo:colour-bars-hd", Kind::Demo, Kind::Demo},
    {"orvantix-demo:no-such-demo", Kind::Refused, Kind::Refused},
};

TEST(StreamAddress, OnlyNetworkStreamsAndDemoNamesPass)
{
    for (const AddressCase& c : kCases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        const auto outside = streamaddress::Check(address, Origin::Outside);
        const auto user = streamaddress::Check(address, Origin::User);
        EXPECT_EQ(outside.kind, c.fromOutside);
        EXPECT_EQ(user.kind, c.fromUser);
        // A refusal must carry a reason and an empty engine address, so nothing is handed on to
        // play.
        if (outside.kind == Kind::Refused) {
            EXPECT_TRUE(outside.engineAddress.isEmpty());
            EXPECT_FALSE(outside.reason.isEmpty());
        }
        // True exactly for rows whose Outside verdict is Network, so demo names give false too.
        EXPECT_EQ(streamaddress::IsNetworkStream(address), c.fromOutside == Kind::Network);
    }
}

TEST(StreamAddress, DemoNameBecomesTheFilterGraph)
{
    const auto verdict = streamaddress::Check("orvantix-demo:tone-440", Origin::Outside);
    EXPECT_EQ(verdict.kind, Kind::Demo);
    EXPECT_EQ(verdict.engineAddress, "av://lavfi:sine=frequency=440");
}

TEST(StreamAddress, LocalFilePlaysOnlyFromTheUsersOwnEntries)
{
    // A real file is needed because a local path passes only when it names an existing file; a
    // folder and a device are refused.
    ScratchFolder folder;
    folder.Write("clip.ts", "x");
    const QString path = folder.Path() + "clip.ts";

    for (const QString& address : {path, "file://" + path}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(streamaddress::Check(address, Origin::Outside).kind, Kind::Refused);
        const auto user = streamaddress::Check(address, Origin::User);
        ASSERT_EQ(user.kind, Kind::LocalFile);
        EXPECT_TRUE(user.engineAddress.startsWith('/'));
        EXPECT_TRUE(user.engineAddress.endsWith("/clip.ts"));
    }
    EXPECT_EQ(streamaddress::Check(folder.Path(), Origin::User).kind, Kind::Refused) << "a folder is not a stream";
    // /dev/zero exists but is a device, so it is refused even from the user.
    EXPECT_EQ(streamaddress::Check("/dev/zero", Origin::User).kind, Kind::Refused);
}

} // namespace
