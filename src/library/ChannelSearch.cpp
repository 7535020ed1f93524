/*
 * Searches the library's channel names. The folded query becomes a full-text expression of
 * trigrams, and each source listed in search_sources is matched with it. Each hit is checked again
 * against its folded name, and the best few per source are looked up for their details.
 * SearchRunner runs these searches one at a time on its own thread, numbering each query so that a
 * newer one cuts an older one short.
 */
#include "library/ChannelSearch.h"

#include "library/LibraryLog.h"

#include <QSet>
#include <algorithm>
#include <queue>

using searchindex::SourceKind;
using searchtext::Match;

namespace {

// The full-text expression for a folded query: every trigram of it, each
// quoted so that nothing in the query is read as query syntax. Two
// characters search the trigram "space + both", the start of a word.
QString MatchExpression(const QByteArray& folded)
{
    // Works on code points, so a trigram is three characters, not three bytes: "abcd" gives "abc"
    // and "bcd". Fewer than two characters give an empty expression.
    QList<uint> chars = QString::fromUtf8(folded).toUcs4();
    if (chars.size() == 2)
        chars.prepend(uint(' '));
    QSet<QString> seen;
    QString expression;
    for (qsizetype i = 0; i + 3 <= chars.size(); ++i) {
        QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + i), 3);
        if (seen.contains(trigram))
            continue;
        seen.insert(trigram);
        // A double quote inside a trigram is doubled, which is the full-text way to quote it.
        trigram.replace(u'"', QStringLiteral("\"\""));
        if (!expression.isEmpty())
            expression += u' ';
        expression += u'"' + trigram + u'"';
    }
    return expression;
}

// Orders by Match value, then character count, then folded name, then rowid. The lower one sorts
// first and counts as better, and the rowid makes the order total.
struct Candidate {
    Match match;
    int length;
    QByteArray folded;
    qint64 rowid;

    bool operator<(const Candidate& o) const
    {
        if (match != o.match)
            return match < o.match;
        if (length != o.length)
            return length < o.length;
        if (folded != o.folded)
            return folded < o.folded;
        return rowid < o.rowid;
    }
};

struct Source {
    QString table;
    SourceKind kind;
    qint64 playlistId;
    QString title;
};

// True when a table of that name exists in the schema; a failed prepare reads as absent.
bool HasTable(sqlite::Database& db, const QString& name)
{
    sqlite::Statement s = db.Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?;");
    s.Bind(1, name);
    return s.IsValid() && s.Step() == SQLITE_ROW;
}

// SQLite's progress handler: a nonzero return interrupts the running statement, which then fails
// with SQLITE_INTERRUPT.
int Interrupt(void* context)
{
    const auto* superseded = static_cast<const std::function<bool()>*>(context);
    return (*superseded)() ? 1 : 0;
}

} // namespace

bool ChannelSearch::Open(const QString& libraryPath)
{
    // Opened without SQLite's per-connection mutex, so the connection must never be used from two
    // threads at once.
    if (!db.Open(libraryPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)) {
        error = QStringLiteral("Could not open the library %1: %2").arg(libraryPath, db.ErrorMessage());
        db.Close();
        return false;
    }
    // Waits up to 2000 ms for a locked database before a statement fails as busy.
    sqlite3_busy_timeout(db.Handle(), 2000);
    return true;
}

SearchResults ChannelSearch::Find(const QString& query, int limit, const std::function<bool()>& supersededBy)
{
    SearchResults results;
    results.query = query;
    const QByteArray folded = searchtext::FoldQuery(query);
    if (searchtext::CharacterCount(folded) < kMinimumQueryLength) {
        results.tooShort = true;
        return results;
    }
    // With two characters, Match::Inside hits are dropped, in step with the word-start trigram
    // that the expression searches for.
    const bool wordStartsOnly = searchtext::CharacterCount(folded) == 2;
    // Without a caller's test, superseded() is always false, so the checks below can call it
    // unconditionally.
    const std::function<bool()> superseded = supersededBy ? supersededBy : [] { return false; };
    if (supersededBy)
        sqlite3_progress_handler(db.Handle(), 2000, &Interrupt, const_cast<std::function<bool()>*>(&superseded));
    struct HandlerReset {
        sqlite3* handle;
        // Removes the handler whenever Find returns. It is declared after `superseded`, so it is
        // destroyed first and the handler never outlives what it points to.
        ~HandlerReset() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } handlerReset{db.Handle()};

    // One snapshot for every source.
    sqlite::Transaction snapshot(db, false);
    std::vector<Source> sources;
    {
        sqlite::Statement s = db.Prepare(
            "SELECT s.table_name, s.kind, s.playlist_id, p.name FROM search_sources s "
            "LEFT JOIN playlists p ON s.kind=2 AND p.id=s.playlist_id "
            "WHERE s.entries>0 AND (s.kind<>2 OR p.id IS NOT NULL) ORDER BY s.kind, s.playlist_id;");
        while (s.IsValid() && s.Step() == SQLITE_ROW)
            sources.push_back(Source{s.Text(0), SourceKind(s.Int(1)), s.Int64(2), s.Text(3)});
    }
    const QByteArray expression = MatchExpression(folded).toUtf8();

    for (const Source& source : sources) {
        // A bare statement: this loop reads every match of the source.
        sqlite3_stmt* s = nullptr;
        // A playlist's folded names are in its channels' rows, unless its
        // index was written with a names table of its own (before the
        // channels kept them).
        const bool namesInChannels = source.kind == SourceKind::Playlist && !HasTable(db, source.table + "_names");
        const QByteArray sql =
            (namesInChannels
                 ? QStringLiteral("SELECT c.id, c.folded FROM %1 JOIN playlist_channels c ON c.id=%1.rowid WHERE %1 MATCH ?;")
                 : QStringLiteral("SELECT n.id, n.folded FROM %1 JOIN %1_names n ON n.id=%1.rowid WHERE %1 MATCH ?;"))
                .arg(source.table)
                .toUtf8();
        // A source whose query cannot be prepared is left out, not treated as an error.
        if (sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            continue;
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(s, &sqlite3_finalize);
        // SQLITE_STATIC is enough here, because `expression` lives past every statement.
        sqlite3_bind_text(s, 1, expression.constData(), int(expression.size()), SQLITE_STATIC);
        std::priority_queue<Candidate> best; // the worst kept candidate on top
        qint64 matches = 0;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            const int size = sqlite3_column_bytes(s, 1);
            // Trigrams are checked without their order: the folded name
            // decides whether the query really occurs in it.
            const Match match = searchtext::BestMatch(text, size, folded);
            // Rows whose folded name lacks the query, or holds it only inside a word for a
            // two-character query, are neither counted nor kept.
            if (match == Match::None || (wordStartsOnly && match == Match::Inside))
                continue;
            ++matches;
            const int length = searchtext::CharacterCount(QByteArray::fromRawData(text, size));
            // Once `limit` candidates are kept, a name that is worse in match, or equal in match
            // and longer, is dropped before its text is copied.
            if (int(best.size()) >= limit) {
                const Candidate& worst = best.top();
                if (match > worst.match || (match == worst.match && length > worst.length))
                    continue;
            }
            Candidate c{match, length, QByteArray(text, size), sqlite3_column_int64(s, 0)};
            // The heap never holds more than `limit` candidates; a better one replaces the worst
            // one on top.
            if (int(best.size()) < limit) {
                best.push(std::move(c));
            } else if (c < best.top()) {
                best.pop();
                best.push(std::move(c));
            }
        }
        // Interrupted, or superseded after this source: no partial results go out.
        if (rc == SQLITE_INTERRUPT || superseded()) {
            results.superseded = true;
            results.groups.clear();
            return results;
        }
        if (best.empty())
            continue;

        SearchGroup group;
        group.kind = source.kind;
        group.playlistId = source.playlistId;
        group.title = source.title;
        group.matches = matches;
        std::vector<Candidate> ordered;
        ordered.reserve(best.size());
        // Popping yields the worst first; after the reverse, the group lists the best hit first.
        while (!best.empty()) {
            ordered.push_back(best.top());
            best.pop();
        }
        std::reverse(ordered.begin(), ordered.end());

        sqlite::Statement details =
            source.kind == SourceKind::Playlist
                ? db.Prepare("SELECT c.name, g.name, c.address, c.user_agent, c.referrer, c.origin "
                             "FROM playlist_channels c LEFT JOIN playlist_groups g "
                             "ON g.playlist_id=c.playlist_id AND g.position=c.group_position WHERE c.id=?;")
                : db.Prepare(QStringLiteral("SELECT name, grp, extra FROM %1_names WHERE id=?;")
                                 .arg(source.table)
                                 .toUtf8()
                                 .constData());
        for (const Candidate& c : ordered) {
            details.Bind(1, c.rowid);
            if (details.Step() == SQLITE_ROW) {
                SearchHit hit;
                hit.match = c.match;
                ChannelRef& ref = hit.channel;
                ref.id = c.rowid;
                ref.name = details.Text(0);
                // A catalogue hit keeps an empty address and its third column goes to country; for
                // favourites that column is the address.
                switch (source.kind) {
                case SourceKind::Favorites:
                    ref.source = ChannelSource::Favorite;
                    ref.address = details.Text(2);
                    break;
                case SourceKind::Catalogue:
                    ref.source = ChannelSource::Catalogue;
                    hit.group = details.Text(1);
                    hit.country = details.Text(2);
                    break;
                case SourceKind::Playlist:
                    ref.source = ChannelSource::Playlist;
                    ref.playlistId = source.playlistId;
                    hit.group = details.Text(1);
                    ref.address = details.Text(2);
                    ref.userAgent = details.Text(3);
                    ref.referrer = details.Text(4);
                    ref.origin = details.Text(5);
                    break;
                }
                group.hits.push_back(std::move(hit));
            }
            details.Reset();
        }
        if (!group.hits.empty())
            results.groups.push_back(std::move(group));
    }
    // A query superseded during the last source or its detail lookups also loses its results.
    if (superseded()) {
        results.superseded = true;
        results.groups.clear();
    }
    return results;
}

SearchRunner::SearchRunner(const QString& path, int limitPerSource, QObject* parent)
    : QObject(parent)
    , libraryPath(path)
    , limit(limitPerSource)
{
    // The worker object lives on this thread, so jobs queued to it run there in order. It is
    // deleted once the thread finishes.
    thread.setObjectName(QStringLiteral("Channel search"));
    worker = new QObject;
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}

SearchRunner::~SearchRunner()
{
    ++latest; // stops a search that runs
    // Quit from inside the last job, so the connection closes on the thread.
    QMetaObject::invokeMethod(worker, [this] {
        search.reset();
        thread.quit();
    }, Qt::QueuedConnection);
    // Blocks until the quit job has run, after every job queued before it.
    thread.wait();
}

quint64 SearchRunner::Find(const QString& query)
{
    // Each query gets the next generation. If "ab" gets 1 and "abc" gets 2 before job 1 starts,
    // job 1 returns without searching.
    const quint64 generation = ++latest;
    QMetaObject::invokeMethod(worker, [this, query, generation] {
        // A query typed over before it got its turn is not run at all.
        if (latest.load() != generation)
            return;
        // Created on first use on the worker thread, which is where it is then used and, in the
        // destructor's job, reset.
        if (!search) {
            search = std::make_unique<ChannelSearch>();
            if (!search->Open(libraryPath))
                qCWarning(lcLibrary).noquote() << search->ErrorMessage();
        }
        SearchResults results = search->Find(query, limit, [this, generation] { return latest.load() != generation; });
        results.generation = generation;
        if (results.superseded)
            return;
        // Results go back to the runner's thread and are emitted only if no newer query came in
        // the meantime.
        QMetaObject::invokeMethod(this, [this, results = std::move(results)] {
            if (results.generation == latest.load())
                emit found(results);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return generation;
}
