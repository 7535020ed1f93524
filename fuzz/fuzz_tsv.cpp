// The tab-separated channel-list reader: any bytes give either an error and
// no channels, or channels of four tab-free fields with ascending lines.
#include "FuzzSupport.h"

#include "catalogue/TsvChannelList.h"

using fuzzsupport::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content = fuzzsupport::Bytes(data, size);
    const ChannelList list = TsvChannelList::Parse(content);
    if (!list.ok()) {
        Require(list.channels.empty(), "channels kept with an error");
        Require(list.error.startsWith(QLatin1String("line ")), "error without a line", list.error);
        return 0;
    }
    const qsizetype lineCount = content.count('\n') + 1;
    int previousLine = 1;
    for (const ChannelEntry& channel : list.channels) {
        for (const QString* field : {&channel.name, &channel.url, &channel.genre, &channel.country})
            Require(!field->contains(QLatin1Char('\t')), "a field with a tab", *field);
        Require(channel.line > previousLine && channel.line <= lineCount, "line number out of order or range");
        previousLine = channel.line;
    }
    return 0;
}
