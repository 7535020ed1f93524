// Searching channel names as the user types: 100 typical queries over
// 300,000 names (the shared catalogue of 8,480 channels plus generated
// playlists of provider-style names), median and worst, against a bare
// LIKE '%q%' scan of the same names in the same run: the search alone, and
// in the channel browser from the query's last keystroke to the painted
// results list. Also: building the catalogue part of the index, against
// reading the same names from the catalogue and inserting them into a plain
// table.
#include "BenchSupport.h"
#include "support/CurrentFolder.h"
#include "support/RealCatalogue.h"

#include "browser/CChannelDlg.h"
#include "browser/ChannelSearchBox.h"

#include "library/ChannelSearch.h"
#include "library/PlaylistImport.h"
#include "library/SearchIndex.h"
#include "library/UserLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time of a single run of `work`, on the steady clock.
double Seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Best(const std::function<void()>& work, int rounds)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

// Splits each name on spaces and keeps words of at least two characters that start with a letter
// or digit. Duplicates are kept, so common words are drawn more often when playlists are
// generated.
QStringList Words(const std::vector<ChannelEntry>& channels)
{
    QStringList words;
    for (const ChannelEntry& c : channels) {
        for (const QString& w : c.name.split(u' ', Qt::SkipEmptyParts)) {
            if (w.size() >= 2 && w.front().isLetterOrNumber())
                words << w;
        }
    }
    return words;
}

// Provider-style names: "DE: Sport Kanal 2 FHD".
QByteArray GeneratePlaylist(int count, const QStringList& words, std::mt19937& random)
{
    static const char* const countries[] = {"UK", "DE", "FR", "ES", "IT", "US", "PL", "RU", "AR", "NL", "TR", "PT"};
    // Three of the seven entries are empty, so about three names in seven get no quality suffix.
    static const char* const qualities[] = {" HD", " FHD", " SD", " 4K", "", "", ""};
    QByteArray out = "#EXTM3U\n";
    // Reserves about 90 bytes per entry, so the growing text is not reallocated over and over.
    out.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i) {
        QByteArray name = countries[random() % std::size(countries)];
        name += ':';
        // One to three words per name.
        const int n = 1 + int(random() % 3);
        for (int w = 0; w < n; ++w)
            name += ' ' + words[qsizetype(random() % words.size())].toUtf8();
        name += qualities[random() % std::size(qualities)];
        // group-title cycles through 40 groups (i=41 goes to "Group 1"), while the URL is unique
        // for each i.
        out += "#EXTINF:-1 group-title=\"Group " + QByteArray::number(i % 40) + "\"," + name
             + "\nhttp://streams.example/live/" + QByteArray::number(i) + ".m3u8\n";
    }
    return out;
}

// What people type: whole words of real names, words typed half way, and a
// few pieces from inside a name.
QStringList TypicalQueries(const std::vector<ChannelEntry>& channels, std::mt19937& random)
{
    QStringList queries;
    // The position of the next query picks its kind: of every ten, 0–5 are whole words, 6–8 are
    // prefixes and 9 is a piece from inside a name. A rejected draw adds nothing, so the same kind
    // is drawn again.
    while (queries.size() < 100) {
        const QString& name = channels[random() % channels.size()].name;
        const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
        const QString word = words[qsizetype(random() % words.size())];
        // Words shorter than three characters, or starting with punctuation, are drawn again.
        if (word.size() < 3 || !word.front().isLetterOrNumber())
            continue;
        const int kind = int(queries.size() % 10);
        if (kind < 6)
            queries << word;
        else if (kind < 9)
            queries << word.left(3 + int(random() % 3));
        else if (name.size() >= 6)
            queries << name.mid(1 + qsizetype(random() % (name.size() - 5)), 4);
    }
    return queries;
}

struct Spread {
    // Milliseconds.
    double median = 0;
    double worst = 0;
    // The query that took longest.
    QString slowest;
};

// Times each query once, in ms, then sorts the pairs by time. For 100 queries the median is
// element 50 and the worst is the last. `queries` must not be empty.
Spread Measure(const QStringList& queries, const std::function<void(const QString&)>& run)
{
    std::vector<std::pair<double, QString>> times;
    for (const QString& q : queries)
        times.emplace_back(Seconds([&] { run(q); }) * 1000, q);
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2].first, times.back().first, times.back().second};
}

// Notes when the results list's viewport paints.
class PaintWatch : public QObject {
public:
    // Called on every paint of the watched widget; when empty, paints are ignored.
    std::function<void()> painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted)
            painted();
        // Returning false lets the paint go on; the filter only observes.
        return false;
    }
};

// In the browser: the query but its last character typed and answered, then
// the time from the last keystroke to the first paint of its answer.
Spread MeasureBrowser(const QStringList& queries, const QString& folder, const QString& libraryPath)
{
    CurrentFolder inFolder(folder);
    benchsupport::ShownBrowser shown(libraryPath);
    CChannelDlg& browser = shown.browser;
    ChannelSearchBox* search = browser.Search();
    QLineEdit* field = search->Field();
    PaintWatch watch;
    // A scroll area's contents paint on its viewport, so the filter is installed there.
    search->Results()->viewport()->installEventFilter(&watch);

    // True once the results on screen belong to the latest request, compared by generation.
    const auto answered = [search] { return search->ShownGeneration() == search->AwaitedGeneration(); };
    // Sleeps between events as the program's event loop does, leaving the
    // processor to the search thread.
    QTimer tick;
    // The timer keeps events arriving, so a wait that blocks for more events wakes at least every
    // 50 ms to check `done` again.
    tick.start(50);
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer limit;
        limit.start();
        // Gives up after 10 s; the measurement then goes on with whatever time has elapsed.
        while (!done() && limit.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    std::vector<std::pair<double, QString>> times;
    for (int round = 0; round < 2; ++round) {
        // The first round only warms the caches.
        for (const QString& q : queries) {
            field->clear();
            // All but the last character is typed and answered first, and pending events are
            // flushed, so the paint watched next belongs to the last keystroke.
            field->setText(q.chopped(1));
            waitFor(answered);
            QApplication::processEvents();
            bool painted = false;
            QElapsedTimer t;
            // Only a paint that happens once the answer is current counts. Earlier paints, such as
            // the echo of the typed character, are ignored, and once set the flag stays true.
            watch.painted = [&] { painted = painted || answered(); };
            t.start();
            // The event's text is the query's last character; Qt::Key_A is only the key code.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_A, q.right(1), Qt::NoModifier);
            waitFor([&] { return painted; });
            const double ms = double(t.nsecsElapsed()) / 1e6;
            watch.painted = nullptr;
            // Only the second round is recorded.
            if (round == 1)
                times.emplace_back(ms, q);
        }
    }
    field->clear();
    std::sort(times.begin(), times.end());
    if (qEnvironmentVariableIsSet("CHANNEL_SEARCH_DETAIL")) {
        // With CHANNEL_SEARCH_DETAIL set, the five slowest queries are printed.
        for (size_t i = times.size() - 5; i < times.size(); ++i)
            std::printf("    %.1f ms \"%s\"\n", times[i].first, qPrintable(times[i].second));
    }
    return {times[times.size() / 2].first, times.back().first, times.back().second};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // All files live in this directory, which is removed when `dir` goes out of scope.
    QTemporaryDir dir;
    const QString main2 = dir.filePath(QStringLiteral("Main2.db"));
    ChannelList catalogue;
    QString problem;
    if (!realcatalogue::Build(main2, catalogue, problem)) {
        std::printf("channel_search: skipped: %s\n", qPrintable(problem));
        return 0;
    }
    const QString libraryPath = dir.filePath(QStringLiteral("Library.db"));

    // Building the catalogue part, from a fresh library each round.
    const std::atomic<bool> cancel{false};
    qint64 indexed = 0;
    // Each round deletes the library and its WAL and SHM files, so every build starts from an
    // empty library. The entry count kept is the last round's.
    const double build = Best([&] {
        QFile::remove(libraryPath);
        QFile::remove(libraryPath + "-wal");
        QFile::remove(libraryPath + "-shm");
        UserLibrary library;
        library.Open(libraryPath);
        indexed = searchindex::UpdateCatalogue(library.Database(), main2, cancel).entries;
    }, 3);
    const double bareBuild = Best([&] {
        UserLibrary library;
        library.Open(libraryPath);
        sqlite3* db = library.Database().Handle();
        // The inserts run in one transaction, as the index build is compared against bulk
        // insertion. The table is dropped after the commit, so the library is left as the build
        // made it.
        sqlite3_exec(db, "DROP TABLE IF EXISTS bare_names; CREATE TABLE bare_names(id INTEGER PRIMARY KEY, name TEXT);"
                         "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3* source = nullptr;
        sqlite3_open_v2(QFile::encodeName(main2).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(source, "SELECT id, name FROM main;", -1, &read, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO bare_names VALUES(?, ?);", -1, &insert, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            sqlite3_bind_int64(insert, 1, sqlite3_column_int64(read, 0));
            // SQLITE_TRANSIENT copies the name, because the source row's text is no longer valid
            // after the next step.
            sqlite3_bind_text(insert, 2, reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                              sqlite3_column_bytes(read, 1), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
        sqlite3_close(source);
        sqlite3_exec(db, "COMMIT; DROP TABLE bare_names;", nullptr, nullptr, nullptr);
    }, 3);
    std::printf("catalogue part of the index: %lld names in %.3f s (goal under 0.5 s; %.2f x a bare read and insert "
                "of the names, %.3f s)\n",
                static_cast<long long>(indexed), build, build / bareBuild, bareBuild);

    // Generated playlists up to 300,000 names in all.
    std::mt19937 random(15);
    const QStringList words = Words(catalogue.channels);
    UserLibrary library;
    library.Open(libraryPath);
    const int playlists = 3;
    // With the catalogue's 8,480 channels this gives (300000 - 8480) / 3 = 97173 per playlist, and
    // 299,999 names in all.
    const int perPlaylist = (300000 - int(catalogue.channels.size())) / playlists;
    double importSeconds = 0;
    for (int p = 0; p < playlists; ++p) {
        const QString file = dir.filePath(QStringLiteral("generated%1.m3u").arg(p));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(GeneratePlaylist(perPlaylist, words, random));
        out.close();
        // The playlist file is written outside the timing; only the import and its index rows are
        // timed.
        const qint64 id = library.AddPlaylist(QStringLiteral("Provider %1").arg(p), file);
        importSeconds += Seconds([&] { playlistimport::Run(library, id, file, file, {}, cancel); });
    }
    const int total = int(catalogue.channels.size()) + playlists * perPlaylist;
    std::printf("generated playlists: %d channels imported with their index rows in %.2f s\n",
                playlists * perPlaylist, importSeconds);

    // The reference: the same names in a plain table, scanned with LIKE.
    sqlite3* db = library.Database().Handle();
    // The reference table holds the same names: the catalogue's and the playlists', with fresh
    // ids.
    sqlite3_exec(db,
                 "CREATE TABLE bare_names(id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO bare_names(name) SELECT name FROM search_catalogue_names;"
                 "INSERT INTO bare_names(name) SELECT name FROM playlist_channels;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* like = nullptr;
    // Prepared once and reset after each query.
    sqlite3_prepare_v2(db, "SELECT id, name FROM bare_names WHERE name LIKE ?;", -1, &like, nullptr);

    const QStringList queries = TypicalQueries(catalogue.channels, random);
    ChannelSearch search;
    search.Open(libraryPath);
    size_t hits = 0;
    size_t likeRows = 0;
    // One untimed pass each, so both start with the file in the cache.
    for (const QString& q : queries)
        hits += search.Find(q, 50).groups.size();
    auto runLike = [&](const QString& q) {
        // SQLite's LIKE ignores ASCII case, so '%q%' matches the query anywhere in the name.
        const QByteArray pattern = '%' + q.toUtf8() + '%';
        sqlite3_bind_text(like, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(like) == SQLITE_ROW)
            likeRows += size_t(sqlite3_column_bytes(like, 1)) > 0;
        sqlite3_reset(like);
    };
    for (const QString& q : queries)
        runLike(q);
    const Spread reference = Measure(queries, runLike);
    // At most 50 results per source, as the printed line states.
    const Spread ours = Measure(queries, [&](const QString& q) { hits += search.Find(q, 50).groups.size(); });
    sqlite3_finalize(like);

    std::printf("100 typical queries over %d names (50 best per source):\n", total);
    std::printf("  reference bare LIKE '%%q%%' scan: median %.1f ms, worst %.1f ms\n", reference.median, reference.worst);
    std::printf("  search: median %.1f ms (%.2f x reference), worst %.1f ms (%.2f x reference); goal under 30 ms "
                "median, 80 ms worst\n",
                ours.median, ours.median / reference.median, ours.worst, ours.worst / reference.worst);
    qint64 matches = 0;
    // Sums the match counts of every group for the slowest query, to print how many names it
    // matched.
    for (const SearchGroup& g : search.Find(ours.slowest, 50).groups)
        matches += g.matches;
    std::printf("  slowest query: \"%s\" (%lld matching names)\n", qPrintable(ours.slowest), static_cast<long long>(matches));

    // Measured last, in the browser, over the same library and the same queries.
    const Spread browser = MeasureBrowser(queries, dir.path(), libraryPath);
    std::printf("  in the browser, last keystroke to painted results: median %.1f ms (%.2f x reference), worst "
                "%.1f ms (%.2f x reference; \"%s\"); goal under 30 ms median, 80 ms worst\n",
                browser.median, browser.median / reference.median, browser.worst, browser.worst / reference.worst,
                qPrintable(browser.slowest));
    // Exits with 1 when either the search or the LIKE scan found nothing.
    return hits == 0 || likeRows == 0 ? 1 : 0;
}
