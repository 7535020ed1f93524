#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Which guide channel belongs to a channel of a playlist, the catalogue or
// the favourites. Pure functions: the library fetches the candidates by id
// and by BaseName through its indexes, and Choose ranks them.
namespace guidematch {

// Case folded, accents (combining marks after compatibility decomposition)
// and white space dropped: "Télé  Ünø" and "teleuno" fold alike.
QString FoldName(QStringView name);
// FoldName without trailing "HD", "FHD", "SD" or "+1" marks (each a word of
// its own; "+1" may follow the name directly). A name that is only such a
// mark keeps it.
QString BaseName(QStringView name);

// A guide channel that might match.
struct Candidate {
    qint64 channelId = 0;
    qint64 sourceId = 0;
    QString xmltvId;
    QStringList names; // display names, as written
};

// What the channel to match is known by. A catalogue or favourite channel
// has a name only.
struct Wanted {
    QString tvgId;
    QString tvgName;
    QString name;
    // Sources to prefer among equal matches (the playlist's own guides).
    QList<qint64> preferredSources;
};

// The guide channel whose id equals the tvg-id (exactly, else ignoring
// case); failing that, one whose display name equals the tvg-name or the
// name after folding (FoldName), then after dropping quality and time-shift
// marks (BaseName). Among equal matches a preferred source wins, then the
// older source, then the first channel read.
std::optional<qint64> Choose(const Wanted& wanted, const std::vector<Candidate>& candidates);

} // namespace guidematch
