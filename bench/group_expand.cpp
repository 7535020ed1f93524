// Opening a group of the channel browser, from the click to the painted
// view, through the real browser window:
// - the catalogue tab, for groups of 4, 2,808 (the shared real channel
//   list's "Other" genre when it is present, else generated names) and
//   100,000 channels, each against a bare SELECT of the whole group in the
//   same run, with the memory the 100,000-channel group costs when opened
//   and when scrolled through to its end;
// - the Playlists tab, a double click on a playlist group of 50,000 channels.
#include "BenchSupport.h"
#include "support/CurrentFolder.h"
#include "support/RealCatalogue.h"

#include "browser/CChannelDlg.h"
#include "browser/PlaylistTree.h"
#include "catalogue/CatalogueWriter.h"
#include "catalogue/TsvChannelList.h"
#include "library/PlaylistImport.h"
#include "library/UserLibrary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Builds or reuses a catalogue database with groups of three sizes, then opens each group in the
// real browser window's catalogue tree and times click to painted view against a bare SQLite
// SELECT of the same group, run in the same round. It also measures resident and heap growth when
// a group is opened, and when the largest group is scrolled to its end. A second pass builds a
// library from a generated M3U with a 50,000-channel group and times a double click on that group
// in the Playlists tab. Each tab returns whether its goals were met, and main prints the combined
// verdict.
struct Case {
    const char* genre;
    int code; // the genre's group in the tree
    int channels;
};
// Rounds per case; the median is element 7 of the 15 sorted times.
constexpr int kRounds = 15;
constexpr double kGoalMs = 15.0;
// Checked only for the 100,000-channel group, and both resident and heap growth must stay under
// it.
constexpr double kMemoryGoalMb = 8.0;
constexpr int kPlaylistChannels = 50000;
constexpr double kPlaylistGoalMs = 250.0;

const char* const kWords[] = {"TV", "Channel", "News", "Sport", "Music", "Cinema", "Kids", "Live", "HD", "Plus",
                              "World", "One", "Radio", "Classic", "Family", "Info", "24", "Nord", "Sur", "Est"};

// Names of two to four words, out of id order, some of them repeated.
QString GeneratedName(int i)
{
    // A multiplicative hash spreads consecutive ids, so names come out of id order. For i = 1, h =
    // 2654435761 gives word 1 "Channel", 1 + 10368889 % 3 = 2 more words ("Info", "Sport") and
    // suffix 165902235 % 5000 = 2235.
    const unsigned h = unsigned(i) * 2654435761u;
    QString name = QString::fromLatin1(kWords[h % 20]);
    // Adds one to three words to the first, so names have two to four words. The 5000 possible
    // suffixes let names repeat.
    for (unsigned w = 0; w < 1 + (h >> 8) % 3; ++w)
        name += QLatin1Char(' ') + QString::fromLatin1(kWords[(h >> (12 + 4 * w)) % 20]);
    return name + QStringLiteral(" %1").arg((h >> 4) % 5000);
}

void AddGenerated(std::vector<ChannelEntry>& entries, const char* genre, int count)
{
    for (int i = 0; i < count; ++i) {
        // The line is the entry's 1-based position in the whole list, so it continues after rows
        // already present and keeps each address unique.
        const int line = int(entries.size()) + 1;
        entries.push_back({GeneratedName(line), QStringLiteral("http://127.0.0.1/live/%1.ts").arg(line),
                           QString::fromLatin1(genre), QStringLiteral("USA"), line});
    }
}

// The real list's "Other" genre, or nothing when the list is absent.
std::vector<ChannelEntry> RealOther()
{
    QFile source(realcatalogue::SourcePath());
    // An unreadable source gives an empty vector, and the caller then falls back to generated
    // names.
    if (!source.open(QIODevice::ReadOnly))
        return {};
    ChannelList list = TsvChannelList::Parse(source.readAll());
    std::vector<ChannelEntry> other;
    // Entries are moved out of the parsed list, which is dropped on return.
    for (ChannelEntry& entry : list.channels) {
        if (entry.genre == QLatin1String("Other"))
            other.push_back(std::move(entry));
    }
    return other;
}

// A folder holding Main2.db with Kids 4, Other 2,808 and News 100,000.
// Enciphering 100,000 addresses takes seconds: the file is kept.
QString BuildCatalogue(const QString& work, bool& realOther)
{
    std::vector<ChannelEntry> entries = RealOther();
    realOther = !entries.empty();
    // Real and generated catalogues live in different folders, so neither reuses the other's file.
    const QString folder = work + (realOther ? QStringLiteral("/real-other-v2") : QStringLiteral("/generated-v2"));
    // An existing Main2.db is returned as it is, without being rebuilt.
    if (QFile::exists(folder + "/Main2.db"))
        return folder;
    // Real rows are renumbered 1..n, so the generated rows that follow continue from n + 1.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].line = int(i) + 1;
    if (!realOther)
        AddGenerated(entries, "Other", 2808);
    AddGenerated(entries, "Kids", 4);
    AddGenerated(entries, "News", 100000);
    QDir().mkpath(folder);
    QString error;
    if (!CatalogueWriter::Write(folder + "/Main2.db", entries, &error)) {
        std::printf("catalogue not written: %s\n", qPrintable(error));
        // An empty folder makes main exit with 1.
        return QString();
    }
    return folder;
}

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Stats {
    double min, median, max;
};

// Takes its vector by value, so the caller's vectors keep their round order. It needs at least one
// value; every call passes kRounds of them.
Stats Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Every row of the group, as a bare query of the catalogue reads it.
double BareSelectMs(sqlite3* db, const char* genre)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id,name FROM main WHERE genre=? ORDER BY name COLLATE NOCASE;", -1, &stmt,
                       nullptr);
    // SQLITE_STATIC is enough here because the genre comes from a string literal in the cases
    // table.
    sqlite3_bind_text(stmt, 1, genre, -1, SQLITE_STATIC);
    size_t sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        sink += size_t(sqlite3_column_int(stmt, 0)) + size_t(sqlite3_column_bytes(stmt, 1));
    sqlite3_finalize(stmt);
    const double ms = Ms(t);
    // A SELECT that returned no rows reports 0, and the caller then records a ratio of 0.
    return sink ? ms : 0;
}

double HeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    // Uses the glibc allocator's counters: bytes in use in the arenas plus bytes in mmapped
    // blocks.
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A click on the group's expand button, then the view painted.
double ClickAndPaint(QTreeView* tree, const QModelIndex& group)
{
    const QRect row = tree->visualRect(group);
    // The expand button sits in the indentation left of the row, so the click lands half an
    // indentation before the row's left edge, at its vertical centre.
    const QPoint button(row.left() - tree->indentation() / 2, row.center().y());
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
    // A synchronous repaint puts the painting inside the timed span.
    tree->viewport()->repaint();
    const double ms = Ms(t);
    // A click that did not open the group is only reported; its time is still returned.
    if (!tree->isExpanded(group))
        std::printf("  (the click did not open the group)\n");
    return ms;
}

// A double click on the group's row, then the view painted.
double DoubleClickAndPaint(QTreeView* tree, const QModelIndex& group)
{
    const QPoint at = tree->visualRect(group).center();
    // The preceding single click happens outside the timer, so only the double click and the
    // repaint are measured.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QElapsedTimer t;
    t.start();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    tree->viewport()->repaint();
    const double ms = Ms(t);
    if (!tree->isExpanded(group))
        std::printf("  (the double click did not open the group)\n");
    return ms;
}

bool CatalogueTab(const QString& folder, const Case (&cases)[3])
{
    // Kept alive for the whole function, so the browser is created and used while it is in scope.
    CurrentFolder inCatalogueFolder(folder);
    benchsupport::ShownBrowser shown;
    CChannelDlg& browser = shown.browser;
    CatalogueTree* tree = browser.Tree();
    // Called before every measured opening, so each click starts from a collapsed group.
    const auto fresh = [&] {
        // As after a language change: every group collapsed and unread.
        browser.RefreshTexts();
        QApplication::processEvents();
    };

    sqlite3* bare = nullptr;
    // A separate read-only connection for the reference query; it is closed near the end of the
    // function.
    sqlite3_open_v2(QFile::encodeName(folder + "/Main2.db").constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    // Memory first, before anything was opened.
    bool memoryWithin = true;
    // The memory pass runs before the timed rounds, so each group is measured on its first opening
    // in this browser.
    for (const Case& c : cases) {
        fresh();
        const qint64 rssBefore = benchsupport::StatusKb("VmRSS:");
        const double heapBefore = HeapMb();
        ClickAndPaint(tree, tree->GroupIndex(c.code));
        // StatusKb gives kB, so dividing by 1024 gives MB.
        const double rss = (benchsupport::StatusKb("VmRSS:") - rssBefore) / 1024.0;
        const double heap = HeapMb() - heapBefore;
        if (c.channels >= 100000)
            memoryWithin = memoryWithin && rss < kMemoryGoalMb && heap < kMemoryGoalMb;
        // The row count shows how many rows the opening read, which can be fewer than the group's
        // channels.
        std::printf("catalogue tab %-6s %6d channels: opening costs %+.2f MB resident, %+.2f MB heap (%d rows read)\n",
                    c.genre, c.channels, rss, heap, tree->model()->rowCount(tree->GroupIndex(c.code)));
    }

    bool timeWithin = true;
    for (const Case& c : cases) {
        std::vector<double> open, reference, ratios;
        for (int round = 0; round < kRounds; ++round) {
            // Interleaved: one reference, one click.
            reference.push_back(BareSelectMs(bare, c.genre));
            fresh();
            open.push_back(ClickAndPaint(tree, tree->GroupIndex(c.code)));
            ratios.push_back(reference.back() > 0 ? open.back() / reference.back() : 0);
        }
        const Stats e = Summary(open);
        const Stats r = Summary(reference);
        const Stats q = Summary(ratios);
        // Only the median is held to the goal; min and max are printed for information.
        timeWithin = timeWithin && e.median <= kGoalMs;
        std::printf("catalogue tab %-6s %6d channels: click to painted view %.2f / %.2f / %.2f ms (min/median/max), "
                    "bare SELECT of the group %.2f / %.2f / %.2f ms, ratio %.3f / %.3f / %.3f x%s\n",
                    c.genre, c.channels, e.min, e.median, e.max, r.min, r.median, r.max, q.min, q.median, q.max,
                    e.median <= kGoalMs ? "" : "  (over the 15 ms goal)");
    }

    // Scrolling through the biggest group to its end, a page at a time.
    fresh();
    // Relies on the caller putting the largest group third.
    const Case& big = cases[2];
    const qint64 rssBefore = benchsupport::StatusKb("VmRSS:");
    const double heapBefore = HeapMb();
    QElapsedTimer t;
    t.start();
    ClickAndPaint(tree, tree->GroupIndex(big.code));
    QScrollBar* bar = tree->verticalScrollBar();
    const QModelIndex group = tree->GroupIndex(big.code);
    // Stops when nothing is left to read, or after three passes in a row that add no rows. For
    // example, counts of 1000, 1000, 1000 after the jump end the loop.
    for (int stalled = 0; tree->HasMoreToRead(group) && stalled < 3;) {
        const int rows = tree->model()->rowCount(group);
        // Jumping to the bottom makes the tree ask for the next page of rows.
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        tree->viewport()->repaint();
        stalled = tree->model()->rowCount(group) == rows ? stalled + 1 : 0;
    }
    std::printf("catalogue tab %-6s %6d channels: scrolled to the end in %.0f ms, %d rows: %+.2f MB resident, "
                "%+.2f MB heap\n",
                big.genre, big.channels, Ms(t), tree->model()->rowCount(group),
                (benchsupport::StatusKb("VmRSS:") - rssBefore) / 1024.0, HeapMb() - heapBefore);
    sqlite3_close(bare);
    std::printf("catalogue tab goal (every median <= %.0f ms, opening %d channels < %.0f MB): %s\n", kGoalMs,
                big.channels, kMemoryGoalMb, timeWithin && memoryWithin ? "met" : "missed");
    return timeWithin && memoryWithin;
}

// A library with one playlist: a group of 50,000 channels and a small one.
QString BuildLibrary(const QString& work, qint64& playlistId)
{
    const QString folder = work + QStringLiteral("/playlist-v1");
    QDir().mkpath(folder);
    const QString path = folder + "/Library.db";
    // The library and its WAL and SHM side files are deleted on each run, so the import starts
    // from empty, unlike the catalogue, which is kept.
    for (const QString& file : {path, path + "-wal", path + "-shm"})
        QFile::remove(file);
    const QString m3u = folder + "/big.m3u";
    QFile out(m3u);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < kPlaylistChannels; ++i) {
        // The "Big" group gets kPlaylistChannels entries with generated names, some of them
        // repeated. The ten "Small" entries follow.
        text += "#EXTINF:-1 group-title=\"Big\"," + GeneratedName(i).toUtf8() + "\n";
        text += "http://127.0.0.1/big/" + QByteArray::number(i) + ".ts\n";
    }
    for (int i = 0; i < 10; ++i)
        text += "#EXTINF:-1 group-title=\"Small\",Small " + QByteArray::number(i) + "\nhttp://127.0.0.1/s/"
                + QByteArray::number(i) + ".ts\n";
    out.write(text);
    out.close();
    UserLibrary library;
    if (!library.Open(path))
        return QString();
    playlistId = library.AddPlaylist(QStringLiteral("Big playlist"), m3u);
    // Never set, so the import runs to its end.
    const std::atomic<bool> cancel{false};
    const ImportSummary summary = playlistimport::Run(library, playlistId, m3u, m3u, {}, cancel);
    if (!summary.ok()) {
        std::printf("playlist not imported: %s\n", qPrintable(DescribeFailure(summary.failure)));
        return QString();
    }
    return path;
}

bool PlaylistsTab(const QString& work)
{
    qint64 id = 0;
    const QString libraryPath = BuildLibrary(work, id);
    if (libraryPath.isEmpty())
        return false;
    benchsupport::ShownBrowser shown(libraryPath);
    CChannelDlg& browser = shown.browser;
    browser.Tabs()->setCurrentIndex(CChannelDlg::TabPlaylists);
    QApplication::processEvents();
    PlaylistTree* tree = browser.Playlists();
    const QModelIndex playlist = tree->PlaylistIndex(id);
    tree->expand(playlist);
    QApplication::processEvents();
    // The index is looked up again on each use, because Rebuild can leave earlier indexes invalid.
    // If no row is named "Big", an invalid index is returned.
    const auto bigGroup = [&] {
        const QModelIndex at = tree->PlaylistIndex(id);
        for (int row = 0; row < tree->model()->rowCount(at); ++row) {
            if (tree->model()->index(row, 0, at).data().toString() == QLatin1String("Big"))
                return tree->model()->index(row, 0, at);
        }
        return QModelIndex();
    };

    std::vector<double> open;
    for (int round = 0; round < kRounds; ++round) {
        // The library listed again: every group closed and unread.
        tree->collapse(bigGroup());
        tree->Rebuild();
        QApplication::processEvents();
        open.push_back(DoubleClickAndPaint(tree, bigGroup()));
    }
    const Stats s = Summary(open);
    std::printf("playlists tab: group of %d channels, double click to painted list %.2f / %.2f / %.2f ms "
                "(min/median/max, %d rows read)%s\n",
                kPlaylistChannels, s.min, s.median, s.max, tree->model()->rowCount(bigGroup()),
                s.median < kPlaylistGoalMs ? "" : "  (over the 0.25 s goal)");
    // Strictly under the goal; a median of exactly 250 ms counts as missed.
    return s.median < kPlaylistGoalMs;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs off screen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering makes each result appear as soon as it is printed, even when output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString work = QDir::tempPath() + QStringLiteral("/orvantix-group-expand-bench");
    bool realOther = false;
    const QString folder = BuildCatalogue(work, realOther);
    if (folder.isEmpty())
        return 1;
    std::printf("\"Other\": %s\n", realOther ? "the shared real channel list's genre" : "generated names");
    benchsupport::PrintLoad();
    // CatalogueTab reads cases[2] as the largest group, so this order matters.
    const Case cases[3] = {{"Kids", 9, 4}, {"Other", 11, 2808}, {"News", 2, 100000}};
    const bool catalogue = CatalogueTab(folder, cases);
    const bool playlists = PlaylistsTab(work);
    benchsupport::PrintLoad();
    std::printf("goal: %s\n", catalogue && playlists ? "met" : "missed");
    // Exits 0 even when a goal is missed; the verdict is only printed.
    return 0;
}
