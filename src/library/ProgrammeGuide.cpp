/*
 * Reads guide data through library.Database(). It matches a playlist or catalogue channel to a
 * guide channel, and gives now and next, a channel's programmes over a span, and a title search.
 * Match collects candidates by folded tvg-id and by base names, then guidematch::Choose picks
 * among them. Programme rows are read by ReadProgramme, which relies on the column order of
 * kProgrammeColumns; SearchTitles selects the same columns in the same order.
 */
#include "library/ProgrammeGuide.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The trailing space lets a WHERE clause be appended directly.
constexpr const char* kProgrammeColumns =
    "SELECT id, channel_id, start, stop, title, sub_title, description FROM guide_programmes ";

GuideProgramme ReadProgramme(sqlite::Statement& s)
{
    GuideProgramme p;
    p.id = s.Int64(0);
    p.channelId = s.Int64(1);
    p.start = s.Int64(2);
    // A missing stop becomes start, a zero-length programme.
    p.stop = s.IsNull(3) ? p.start : s.Int64(3);
    p.title = s.Text(4);
    p.subTitle = s.Text(5);
    p.description = s.Text(6);
    return p;
}

// Takes at most the first row and resets the statement so it can be bound again on the next call.
std::optional<GuideProgramme> One(sqlite::Statement& s)
{
    std::optional<GuideProgramme> result;
    if (s.Step() == SQLITE_ROW)
        result = ReadProgramme(s);
    s.Reset();
    return result;
}

} // namespace

std::optional<qint64> ProgrammeGuide::MatchChannel(const PlaylistChannel& channel, const QList<qint64>& preferred)
{
    return Match(guidematch::Wanted{channel.tvgId, channel.tvgName, channel.name, preferred});
}

std::optional<qint64> ProgrammeGuide::MatchName(const QString& name)
{
    return Match(guidematch::Wanted{{}, {}, name, {}});
}

std::optional<qint64> ProgrammeGuide::Match(const guidematch::Wanted& wanted)
{
    return guidematch::Choose(wanted, Candidates(wanted));
}

std::vector<guidematch::Candidate> ProgrammeGuide::Candidates(const guidematch::Wanted& wanted)
{
    sqlite::Database& db = library.Database();
    QList<qint64> ids;
    // The tvg-id is case folded to compare with folded_id; an empty id skips this lookup.
    if (!wanted.tvgId.isEmpty()) {
        sqlite::Statement byId = db.Prepare("SELECT id FROM guide_channels WHERE folded_id=?;");
        byId.Bind(1, wanted.tvgId.toCaseFolded());
        while (byId.Step() == SQLITE_ROW)
            ids.append(byId.Int64(0));
    }
    // A set, so a tvg-name and name with the same base are queried once; names with an empty base
    // are not queried.
    QSet<QString> bases;
    for (const QString& name : {wanted.tvgName, wanted.name}) {
        const QString base = guidematch::BaseName(name);
        if (!base.isEmpty())
            bases.insert(base);
    }
    sqlite::Statement byName = db.Prepare("SELECT DISTINCT channel_id FROM guide_channel_names WHERE base=?;");
    for (const QString& base : std::as_const(bases)) {
        byName.Bind(1, base);
        while (byName.Step() == SQLITE_ROW) {
            // Guide channels found by id come first, then those found by name, without duplicates.
            if (!ids.contains(byName.Int64(0)))
                ids.append(byName.Int64(0));
        }
        byName.Reset();
    }
    std::vector<guidematch::Candidate> candidates;
    sqlite::Statement channel = db.Prepare("SELECT source_id, xmltv_id FROM guide_channels WHERE id=?;");
    for (qint64 id : std::as_const(ids)) {
        channel.Bind(1, id);
        // An id whose guide_channels row is gone is dropped.
        if (channel.Step() == SQLITE_ROW)
            candidates.push_back({id, channel.Int64(0), channel.Text(1), ChannelNames(id)});
        channel.Reset();
    }
    return candidates;
}

QStringList ProgrammeGuide::ChannelNames(qint64 guideChannelId)
{
    QStringList names;
    sqlite::Statement s =
        library.Database().Prepare("SELECT name FROM guide_channel_names WHERE channel_id=? ORDER BY position;");
    s.Bind(1, guideChannelId);
    while (s.Step() == SQLITE_ROW)
        names.append(s.Text(0));
    return names;
}

NowNext ProgrammeGuide::NowAndNext(qint64 guideChannelId, qint64 now)
{
    sqlite::Database& db = library.Database();
    // Prepared on first use and kept; if preparation failed, it is tried again on the next call.
    if (!nowQuery.IsValid()) {
        nowQuery = db.Prepare((QByteArray(kProgrammeColumns)
                               + "WHERE channel_id=?1 AND start<=?2 AND stop>?2 ORDER BY start DESC LIMIT 1;")
                                  .constData());
        nextQuery = db.Prepare(
            (QByteArray(kProgrammeColumns) + "WHERE channel_id=?1 AND start>?2 ORDER BY start LIMIT 1;").constData());
    }
    NowNext result;
    // When either query could not be prepared, both now and next are empty.
    if (!nowQuery.IsValid() || !nextQuery.IsValid())
        return result;
    nowQuery.Bind(1, guideChannelId);
    nowQuery.Bind(2, now);
    result.now = One(nowQuery);
    nextQuery.Bind(1, guideChannelId);
    nextQuery.Bind(2, now);
    result.next = One(nextQuery);
    return result;
}

std::vector<GuideProgramme> ProgrammeGuide::Programmes(qint64 guideChannelId, qint64 from, qint64 to)
{
    std::vector<GuideProgramme> result;
    // A programme running at `from` started at most a day before (longer
    // ones are rare enough to leave out of the list).
    sqlite::Statement s = library.Database().Prepare(
        (QByteArray(kProgrammeColumns)
         + "WHERE channel_id=?1 AND start>=?2-86400 AND start<?3 AND stop>?2 ORDER BY start;")
            .constData());
    s.Bind(1, guideChannelId);
    s.Bind(2, from);
    s.Bind(3, to);
    while (s.Step() == SQLITE_ROW)
        result.push_back(ReadProgramme(s));
    return result;
}

std::vector<GuideProgramme> ProgrammeGuide::SearchTitles(const QString& query, qint64 from, int limit)
{
    std::vector<GuideProgramme> result;
    // Each word a quoted prefix: the query language's own operators are not
    // passed through from what the user typed.
    QStringList words;
    // Splitting on non-word characters means no word holds a quote, so the quoting cannot be
    // broken: "news at 10" becomes "news"* "at"* "10"*.
    for (const QString& word : query.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
        words.append(u'"' + word + QStringLiteral("\"*"));
    if (words.isEmpty())
        return result;
    sqlite::Statement s = library.Database().Prepare(
        "SELECT p.id, p.channel_id, p.start, p.stop, p.title, p.sub_title, p.description FROM guide_titles t "
        "JOIN guide_programmes p ON p.id=t.rowid WHERE guide_titles MATCH ?1 AND p.stop>?2 ORDER BY p.start LIMIT ?3;");
    // Space-separated terms must all match under the full-text query syntax.
    s.Bind(1, words.join(u' '));
    s.Bind(2, from);
    s.Bind(3, limit);
    while (s.Step() == SQLITE_ROW)
        result.push_back(ReadProgramme(s));
    return result;
}
