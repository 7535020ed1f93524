// Expanding the largest group of the channel browser's tree, from the click
// to a painted view, against a bare SELECT of the same rows in the same run:
// on a catalogue built from the shared real channel list and on a synthetic
// one with 100,000 channels in one genre.
#include "BenchSupport.h"
#include "support/CurrentFolder.h"
#include "support/RealCatalogue.h"

#include "browser/CChannelDlg.h"
#include "catalogue/CDBase.h"
#include "catalogue/CatalogueWriter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// Runs `prepare` outside the timed span before each round, then times only `work`, and keeps the
// shortest of `rounds` durations. The 1e9 start means zero rounds would return 1e9 seconds.
double BestSeconds(const std::function<void()>& work, const std::function<void()>& prepare, int rounds)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Every row of the group, read the way the browser's query reads it.
double BareSelectSeconds(const QString& path, const ChannelGroup& group)
{
    sqlite3* db = nullptr;
    // The file is opened read-only once, outside the rounds, so each round times only preparing,
    // binding and stepping the statement.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* sql = group.query == ChannelGroup::Genre
                          ? "SELECT id,name FROM main WHERE genre=? ORDER BY name COLLATE NOCASE;"
                          : "SELECT id,name FROM main WHERE country=? ORDER BY name COLLATE NOCASE;";
    // Ids and name lengths are summed so every row is really read. An empty group leaves `sink` at
    // 0, and the function then returns 0 seconds.
    size_t sink = 0;
    const double seconds = BestSeconds(
        [&] {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            // SQLITE_STATIC makes SQLite use `group.key` without copying it, so the key has to
            // stay valid until the statement is finalized in the same round.
            sqlite3_bind_text(stmt, 1, group.key, -1, SQLITE_STATIC);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                sink += size_t(sqlite3_column_int(stmt, 0)) + size_t(sqlite3_column_bytes(stmt, 1));
            sqlite3_finalize(stmt);
        },
        [] {}, 11);
    sqlite3_close(db);
    return sink ? seconds : 0;
}

// The group with the most channels of the catalogue at `path`.
const ChannelGroup* LargestGroup(const QString& path, int& rows)
{
    // A separate CDBase counts the rows of each group through the same fill calls, with a callback
    // that ignores the id and name.
    CDBase base;
    base.Open(path);
    const ChannelGroup* largest = nullptr;
    rows = 0;
    for (const ChannelGroup& group : ChannelGroups::Table()) {
        // Groups without a query have no rows to count.
        if (group.query == ChannelGroup::None)
            continue;
        int count = 0;
        const auto counter = [&](int, const QString&) { ++count; };
        const QString key = QString::fromLatin1(group.key);
        group.query == ChannelGroup::Genre ? base.FillByGenre(key, counter) : base.FillByCountry(key, counter);
        // The comparison is strict, so on a tie the earlier group in the table wins. If every
        // group is empty, `rows` stays 0 and null is returned.
        if (count > rows) {
            rows = count;
            largest = &group;
        }
    }
    return largest;
}


void Measure(const char* title, const QString& path)
{
    int rows = 0;
    const ChannelGroup* group = LargestGroup(path, rows);
    if (!group) {
        std::printf("%s: no channels\n", title);
        return;
    }
    // ShownBrowser reads the catalogue from the current folder, so the folder holding `path` is
    // made current before the browser is built.
    CurrentFolder inCatalogueFolder(QFileInfo(path).absolutePath());
    benchsupport::ShownBrowser window;
    CChannelDlg& browser = window.browser;

    CatalogueTree* tree = browser.Tree();
    QModelIndex item;
    // `item` is captured by reference: `prepare` sets it to the group's index in a freshly rebuilt
    // tree, and `work` expands it.
    const double expandSeconds = BestSeconds(
        [&] {
            tree->expand(item);
            // repaint() paints at once rather than posting an update, so the timed span ends with
            // the view painted.
            tree->viewport()->repaint();
        },
        [&] {
            // A fresh tree: every group collapsed and not loaded.
            browser.RefreshTexts();
            // Pending work from the rebuild runs here, outside the timed span, before the group
            // index is taken.
            QApplication::processEvents();
            item = tree->GroupIndex(group->code);
        },
        7);
    // Counted from the model after the last round, to print next to the channel count.
    const int shown = tree->model()->rowCount(item);
    const double bareSeconds = BareSelectSeconds(path, *group);

    std::printf("%s: largest group %s \"%s\", %d channels (%d items shown)\n", title,
                group->query == ChannelGroup::Genre ? "genre" : "country", group->key, rows, shown);
    std::printf("  reference bare SELECT of the group: %.3f ms\n", bareSeconds * 1000);
    std::printf("  first expansion, query to painted view: %.3f ms (%.2f x reference)\n", expandSeconds * 1000,
                expandSeconds / bareSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen only when no platform is set, so the run needs no display but a platform given by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString work = QDir::tempPath() + QStringLiteral("/orvantix-browser-bench");

    ChannelList real;
    QString problem;
    // If the build fails, only the real catalogue is skipped and `problem` is printed; the
    // synthetic one still runs.
    if (realcatalogue::Build(work + "/real/Main2.db", real, problem))
        Measure("real catalogue", work + "/real/Main2.db");
    else
        std::printf("real catalogue: skipped: %s\n", qPrintable(problem));

    std::vector<ChannelEntry> synthetic;
    synthetic.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        // Names out of order, so the query has to sort them.
        const int n = int((i * 7919LL) % 100000);
        synthetic.push_back({QStringLiteral("Channel %1").arg(n, 6, 10, QChar('0')),
                             QStringLiteral("http://example.test/live/%1.ts").arg(n), "News", "USA", i + 1});
    }
    // The writer's target folder is created first.
    QDir().mkpath(work + "/synthetic");
    if (CatalogueWriter::Write(work + "/synthetic/Main2.db", synthetic, &problem))
        Measure("synthetic catalogue", work + "/synthetic/Main2.db");
    else
        std::printf("synthetic catalogue: not written: %s\n", qPrintable(problem));
    return 0;
}
