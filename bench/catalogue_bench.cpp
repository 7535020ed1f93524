// Decoding throughput and group listing time on a catalogue built from the
// shared real channel list. Each figure is given with its ratio to a
// reference measured in the same run on the same rows.
#include "support/RealCatalogue.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "catalogue/CDBase.h"
#include "catalogue/CatalogueKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Best of several rounds, in seconds: the least disturbed run of `work`.
double BestSeconds(const std::function<void()>& work, int rounds = 7)
{
    // Starting at 1e9 means a call with zero rounds returns 1e9 seconds.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void Report(const char* name, double value, const char* unit, double reference)
{
    // The ratio is value over reference. For the rates, above 1 means faster than the bare read.
    // For the millisecond figure further down, above 1 means slower than the bare SELECT.
    std::printf("%s: %.5g %s (%.3g x reference)\n", name, value, unit, value / reference);
}

struct Group {
    // True when `key` is a genre; false when it is a country.
    bool genre = true;
    QString key;
    int rows = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = QDir::tempPath() + QStringLiteral("/orvantix-bench/Main2.db");
    ChannelList source;
    QString problem;
    // A missing source is not a failure: the benchmark says it was skipped and exits with 0.
    if (!realcatalogue::Build(path, source, problem)) {
        std::printf("catalogue_bench: skipped: %s\n", qPrintable(problem));
        return 0;
    }
    const int count = int(source.channels.size());

    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<QByteArray> stored;
    // Reads each stored address by id, 1 through `count`, with one prepared statement that is
    // rebound and reset per row. Its rate is the reference for the decode figures, and it also
    // fills `stored`, the input of the decoding rounds.
    auto readAll = [&] {
        stored.clear();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT url FROM main WHERE id=?;", -1, &stmt, nullptr);
        for (int id = 1; id <= count; ++id) {
            sqlite3_bind_int(stmt, 1, id);
            sqlite3_step(stmt);
            // The blob is copied into the QByteArray, because the column pointer is no longer
            // valid after sqlite3_reset.
            stored.emplace_back(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    };
    // Seven rounds by default. Since `readAll` clears `stored` at the start, `stored` ends up
    // holding the last round's rows.
    const double readSeconds = BestSeconds(readAll);
    const double readRate = count / readSeconds;

    // Every result is added to `sink` so that the work is actually done; main returns 1 if `sink`
    // ends at 0.
    size_t sink = 0;
    const double decodeSeconds = BestSeconds([&] {
        for (const QByteArray& s : stored)
            sink += size_t(DecodeStoredAddress(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size())).size());
    });
    // The favourite-data input is built once, outside the timing, as the Base64 text of the same
    // stored bytes.
    std::vector<QByteArray> data;
    for (const QByteArray& s : stored)
        data.push_back(Base64Encode(s));
    const double favoriteSeconds = BestSeconds([&] {
        for (const QByteArray& d : data)
            sink += size_t(DecodeFavoriteData(d).size());
    });

    // A second connection to the same file, through the program's own catalogue class.
    CDBase base;
    base.Open(path);
    // Only three rounds, since each round queries the database once per id and also decodes.
    const double getUrlSeconds = BestSeconds([&] {
        for (int id = 1; id <= count; ++id)
            sink += size_t(base.GetUrl(id).size());
    }, 3);

    std::printf("catalogue: %d channels from %s\n", count, qPrintable(realcatalogue::SourcePath()));
    std::printf("reference SQLite read of the stored addresses: %.5g rows/s\n", readRate);
    Report("decode stored address", count / decodeSeconds, "addresses/s", readRate);
    Report("decode favourite data", count / favoriteSeconds, "addresses/s", readRate);
    Report("GetUrl (query and decode)", count / getUrlSeconds, "addresses/s", readRate);

    // The largest group of the catalogue, by genre or by country.
    Group largest;
    // Counts the rows of one key and keeps the group when it has strictly more rows than the best
    // so far. Ties therefore keep the earlier key, and genres are tried before countries.
    auto consider = [&](bool genre, const char* key) {
        Group g{genre, QString::fromLatin1(key), 0};
        auto counter = [&](int, const QString&) { ++g.rows; };
        genre ? base.FillByGenre(g.key, counter) : base.FillByCountry(g.key, counter);
        if (g.rows > largest.rows)
            largest = g;
    };
    for (const char* key : cataloguekeys::kGenres)
        consider(true, key);
    for (const char* key : cataloguekeys::kCountries)
        consider(false, key);

    const QByteArray key = largest.key.toUtf8();
    const char* bare = largest.genre ? "SELECT id,name FROM main WHERE genre=? ORDER BY name COLLATE NOCASE;"
                                     : "SELECT id,name FROM main WHERE country=? ORDER BY name COLLATE NOCASE;";
    // The statement is prepared inside the timed work, so the reference pays for preparing as the
    // fill call does. The best of 21 rounds is kept.
    const double bareSeconds = BestSeconds([&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, bare, -1, &stmt, nullptr);
        // SQLITE_TRANSIENT makes SQLite copy the key.
        sqlite3_bind_text(stmt, 1, key.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sink += size_t(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
    }, 21);
    std::vector<std::pair<int, QString>> rows;
    const double listSeconds = BestSeconds([&] {
        // Cleared each round, so `rows` holds only the last round's listing.
        rows.clear();
        auto add = [&](int id, const QString& name) { rows.emplace_back(id, name); };
        largest.genre ? base.FillByGenre(largest.key, add) : base.FillByCountry(largest.key, add);
    }, 21);
    std::printf("largest group: %s \"%s\", %d channels\n", largest.genre ? "genre" : "country",
                qPrintable(largest.key), largest.rows);
    std::printf("reference bare SELECT of the group: %.3g ms\n", bareSeconds * 1000);
    // Both figures are in ms, so a ratio above 1 means the listing is slower than the bare SELECT.
    Report("list largest group", listSeconds * 1000, "ms", bareSeconds * 1000);

    sqlite3_close(db);
    // Exits with 1 when nothing was read or decoded.
    return sink == 0 ? 1 : 0;
}
