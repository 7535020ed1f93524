/*
 * Parses M3U in one pass over the lines. The last #EXTINF is held in `pending` until the next
 * address line consumes it, and a #EXTGRP line fills in the group title only where #EXTINF gave
 * none. Each address line becomes one ChannelEntry with its 1-based line number.
 */
#include "catalogue/M3uPlaylist.h"

#include "catalogue/ChannelName.h"
#include "catalogue/GroupTitleGenre.h"
#include "catalogue/TextLines.h"

#include <QRegularExpression>
#include <optional>

namespace {

struct PendingInfo {
    QString name;
    QString groupTitle;
    int line = 0;
};

// Quote tracking skips commas inside attribute values, e.g. tvg-name="A, B". Without a comma
// outside quotes the name stays empty and the whole line counts as attributes.
PendingInfo ParseExtInf(const QString& line)
{
    PendingInfo info;
    bool quoted = false;
    qsizetype comma = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (line[i] == QLatin1Char(',') && !quoted) {
            comma = i;
            break;
        }
    }
    // group-title is looked for only before the name, so a name containing that text does not set
    // the genre.
    const QString attributes = comma < 0 ? line : line.left(comma);
    if (comma >= 0)
        info.name = line.mid(comma + 1).trimmed();
    static const QRegularExpression groupTitle(QStringLiteral("group-title=\"([^\"]*)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = groupTitle.match(attributes);
    if (match.hasMatch())
        info.groupTitle = match.captured(1);
    return info;
}

} // namespace

ChannelList M3uPlaylist::Parse(const QByteArray& content, const QString& country)
{
    ChannelList result;
    const QStringList lines = textlines::Split(content);
    std::optional<PendingInfo> pending;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTINF"), Qt::CaseInsensitive)) {
            // A second #EXTINF before any address replaces the first.
            pending = ParseExtInf(line);
            pending->line = i + 1;
            continue;
        }
        if (line.startsWith(QLatin1String("#EXTGRP:"), Qt::CaseInsensitive)) {
            if (pending && pending->groupTitle.isEmpty())
                pending->groupTitle = line.mid(8);
            continue;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        ChannelEntry entry;
        entry.url = line;
        const bool named = pending && !pending->name.isEmpty();
        entry.name = channelname::Cut(named ? pending->name : line);
        // 0 marks a name taken from the address.
        entry.nameLine = named ? pending->line : 0;
        entry.genre = GroupTitleGenre::Map(pending ? pending->groupTitle : QString());
        entry.country = country;
        entry.line = i + 1;
        result.channels.push_back(entry);
        // An address consumes the pending info, so a following address without its own #EXTINF is
        // named after itself and mapped from an empty group title.
        pending.reset();
    }
    return result;
}
