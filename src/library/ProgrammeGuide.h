#pragma once

#include "library/GuideMatch.h"
#include "library/PlaylistChannel.h"
#include "library/UserLibrary.h"

#include <limits>
#include <optional>
#include <vector>

// One programme of a guide channel. Times are seconds since the epoch, UTC;
// `stop` equals `start` when the guide gave no end and nothing follows.
struct GuideProgramme {
    qint64 id = 0;
    qint64 channelId = 0;
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString subTitle;
    QString description;

    bool operator==(const GuideProgramme&) const = default;
};

struct NowNext {
    std::optional<GuideProgramme> now;
    std::optional<GuideProgramme> next;
};

// Reads the programme guide of Library.db on one library connection (use one
// per thread): which guide channel a channel has, what runs on it now and
// next, its programme list, and programmes by title. Every query goes
// through an index.
class ProgrammeGuide {
public:
    explicit ProgrammeGuide(UserLibrary& library) : library(library) {}

    // The guide channel of a playlist channel (by tvg-id, then by tvg-name or
    // name); `preferredSources` are the playlist's own guides
    // (GuideSources::SourcesOfPlaylist).
    std::optional<qint64> MatchChannel(const PlaylistChannel& channel, const QList<qint64>& preferredSources = {});
    // The guide channel of a catalogue or favourite channel, by its name.
    std::optional<qint64> MatchName(const QString& name);
    std::optional<qint64> Match(const guidematch::Wanted& wanted);
    // The guide channels that could match, as the matcher sees them.
    std::vector<guidematch::Candidate> Candidates(const guidematch::Wanted& wanted);

    // The programme running at `now` (of overlapping ones, the one that
    // started last) and the first one starting after `now`.
    NowNext NowAndNext(qint64 guideChannelId, qint64 now);
    // The channel's programmes running at or after `from` and starting
    // before `to`, by start time.
    std::vector<GuideProgramme> Programmes(qint64 guideChannelId, qint64 from,
                                           qint64 to = std::numeric_limits<qint64>::max());
    // Programmes whose titles hold words starting with each of the words
    // of `query` (case and accents ignored), ending after `from`, by start.
    std::vector<GuideProgramme> SearchTitles(const QString& query, qint64 from, int limit = 200);
    // The guide channel's display names, the first one first.
    QStringList ChannelNames(qint64 guideChannelId);

private:
    UserLibrary& library;
    sqlite::Statement nowQuery;  // prepared once: now and next run for every tooltip
    sqlite::Statement nextQuery;
};
