/*
 * Parse splits the content into lines, demands the exact header, then needs exactly four
 * tab-separated fields on each non-blank line. The first bad line turns the result into an error
 * with no channels. Each channel keeps its cut name, url, genre, country and 1-based line number.
 */
#include "catalogue/TsvChannelList.h"

#include "catalogue/ChannelName.h"
#include "catalogue/TextLines.h"

ChannelList TsvChannelList::Parse(const QByteArray& content)
{
    ChannelList result;
    const QStringList lines = textlines::Split(content);
    // The header is compared exactly, after Split has removed a byte order mark and CR.
    if (lines.isEmpty() || lines.first() != QLatin1String("name\turl\tgenre\tcountry")) {
        result.error = QStringLiteral("line 1: the header must be name<TAB>url<TAB>genre<TAB>country");
        return result;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Whitespace-only lines are skipped but still counted, because numbering follows the list
        // index.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 4) {
            result.error = QStringLiteral("line %1: expected 4 tab-separated fields, found %2")
                               .arg(i + 1)
                               .arg(fields.size());
            // Channels parsed before the bad line are dropped, so a caller gets either an error or
            // a full list.
            result.channels.clear();
            return result;
        }
        result.channels.push_back({channelname::Cut(fields[0]), fields[1], fields[2], fields[3], i + 1});
    }
    return result;
}
