// The M3U reader: any bytes give a list of channels whose addresses are
// non-blank, trimmed lines that are not comments, each with a name and a
// genre, and whose line numbers point into the input.
#include "FuzzSupport.h"

#include "catalogue/M3uPlaylist.h"
#include "catalogue/StreamAddress.h"

using fuzzsupport::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::QuietLogging();
    const QByteArray content = fuzzsupport::Bytes(data, size);
    const ChannelList list = M3uPlaylist::Parse(content, QStringLiteral("Other"));
    Require(list.ok(), "the M3U reader reported an error");
    const qsizetype lineCount = content.count('\n') + 1;
    int previousLine = 0;
    for (const ChannelEntry& channel : list.channels) {
        Require(!channel.url.isEmpty() && channel.url == channel.url.trimmed(), "address not trimmed", channel.url);
        Require(!channel.url.startsWith(QLatin1Char('#')), "a comment read as an address", channel.url);
        Require(!channel.name.isEmpty(), "a channel without a name", channel.url);
        Require(!channel.genre.isEmpty(), "a channel without a genre", channel.url);
        Require(channel.line > previousLine && channel.line <= lineCount, "line number out of order or range");
        previousLine = channel.line;
        (void)streamaddress::IsNetworkStream(channel.url);
    }
    return 0;
}
