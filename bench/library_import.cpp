// Importing playlists into the user library: the shared real playlists and a
// generated 200,000-channel playlist of about 40 MB. Time and peak memory
// growth are given against a reference measured in the same run: reading the
// same file line by line and inserting the same rows into the same table
// with a bare SQLite loop. Also: the longest stall of the event loop while
// the importer works on its thread, and listing a 50,000-channel group.
#include "library/PlaylistGroupSource.h"
#include "library/PlaylistImporter.h"
#include "library/UserLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Cost {
    double seconds = 1e9;
    double peakGrowthMb = 0;
};

qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Peak resident growth of one run of `work` in a child process, so that
// neither measurement profits from memory the other one left behind.
double PeakGrowthMb(const std::function<void()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5"); // restarts the peak at the current size
        reset.close();
        const qint64 before = StatusKb("VmRSS:");
        work();
        const double growth = (StatusKb("VmHWM:") - before) / 1024.0;
        [[maybe_unused]] auto n = ::write(fds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(fds[1]);
    double growth = -1;
    [[maybe_unused]] auto n = ::read(fds[0], &growth, sizeof growth);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return growth;
}

// Best time of `rounds` runs, and the peak memory growth of one.
Cost Measure(const std::function<void()>& work, int rounds = 3)
{
    Cost cost;
    cost.peakGrowthMb = PeakGrowthMb(work);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        cost.seconds = std::min(cost.seconds, timer.nsecsElapsed() / 1e9);
    }
    return cost;
}

QByteArray GeneratePlaylist(int count, int groups)
{
    QByteArray out = "#EXTM3U url-tvg=\"http://guide.example/epg.xml.gz\"\n";
    out.reserve(qsizetype(count) * 210);
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "#EXTINF:-1 tvg-id=\"channel" + n + ".example\" tvg-name=\"Channel " + n + "\" tvg-chno=\"" + n
             + "\" tvg-logo=\"https://logos.example/c/" + n + ".png\" group-title=\"Group "
             + QByteArray::number(i % groups) + "\",Channel " + n + " HD\n";
        if (i % 10 == 0)
            out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)\n";
        out += "https://streams.example/live/" + n + "/index.m3u8\n";
    }
    return out;
}

// A fresh library file with one playlist: its id.
qint64 FreshLibrary(const QString& path, UserLibrary& library)
{
    library = UserLibrary();
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    library.Open(path);
    return library.AddPlaylist(QStringLiteral("Bench"), QStringLiteral("http://lists.example/bench.m3u"));
}

// The value of `key="..."` in an #EXTINF line; empty when missing.
QByteArrayView Attribute(QByteArrayView line, QByteArrayView key)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = line.indexOf('"', start);
    return end < 0 ? QByteArrayView() : line.sliced(start, end - start);
}

// The reference: lines read from the file, the same fields cut out of them
// as bytes (no decoding, cleaning or checking), bound as they are into the
// same table in one transaction.
qint64 BareImport(const QString& file, sqlite3* db, qint64 playlistId)
{
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO playlist_channels(playlist_id, position, group_position, name, logo, tvg_id, "
                       "tvg_name, channel_number, address, user_agent, referrer, origin) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,'','');",
                       -1, &insert, nullptr);
    QHash<QByteArray, int> groups;
    QByteArray info;
    QByteArray agent;
    qint64 count = 0;
    char line[65536];
    qint64 n = 0;
    auto bind = [&](int index, QByteArrayView text) {
        sqlite3_bind_text(insert, index, text.data() ? text.data() : "", int(text.size()), SQLITE_TRANSIENT);
    };
    while ((n = in.readLine(line, sizeof line)) > 0) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            --n;
        if (n == 0)
            continue;
        const QByteArrayView text(line, n);
        if (line[0] == '#') {
            if (text.startsWith("#EXTINF:"))
                info = text.toByteArray();
            else if (text.startsWith("#EXTVLCOPT:http-user-agent="))
                agent = text.sliced(27).toByteArray();
            continue;
        }
        const QByteArrayView group = Attribute(info, "group-title=\"");
        auto found = groups.find(group.toByteArray());
        if (found == groups.end())
            found = groups.insert(group.toByteArray(), int(groups.size()));
        sqlite3_bind_int64(insert, 1, playlistId);
        sqlite3_bind_int64(insert, 2, count++);
        sqlite3_bind_int(insert, 3, *found);
        bind(4, QByteArrayView(info).sliced(info.lastIndexOf(',') + 1));
        bind(5, Attribute(info, "tvg-logo=\""));
        bind(6, Attribute(info, "tvg-id=\""));
        bind(7, Attribute(info, "tvg-name=\""));
        bind(8, Attribute(info, "tvg-chno=\""));
        bind(9, text);
        bind(10, agent);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        agent.clear();
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    return count;
}

void Compare(const char* label, const QStringList& files, const QString& dbPath)
{
    qint64 channels = 0;
    int skipped = 0;
    const Cost reference = Measure([&] {
        UserLibrary library;
        const qint64 id = FreshLibrary(dbPath, library);
        for (const QString& f : files)
            BareImport(f, library.Database().Handle(), id);
    });
    const Cost ours = Measure([&] {
        UserLibrary library;
        const qint64 id = FreshLibrary(dbPath, library);
        const std::atomic<bool> cancel{false};
        channels = 0;
        skipped = 0;
        for (const QString& f : files) {
            const ImportSummary s = playlistimport::Run(library, id, f, f, {}, cancel);
            channels += s.channels;
            skipped += s.skipped;
        }
    });
    std::printf("%s: %lld channels, %d skipped\n", label, static_cast<long long>(channels), skipped);
    std::printf("  reference bare read and insert: %.3f s, peak memory growth %.1f MB\n", reference.seconds,
                reference.peakGrowthMb);
    std::printf("  import: %.3f s (%.2f x reference), peak memory growth %.1f MB\n", ours.seconds,
                ours.seconds / reference.seconds, ours.peakGrowthMb);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("Library.db"));

    const QDir shared(QStringLiteral(ORVANTIX_SHARED_DIR "/data/iptv"));
    QStringList real;
    for (const QString& name : shared.entryList({QStringLiteral("*.m3u")}, QDir::Files, QDir::Name))
        real << shared.filePath(name);
    if (real.isEmpty())
        std::printf("shared real playlists: skipped, none in %s\n", qPrintable(shared.path()));
    else
        Compare(qPrintable(QStringLiteral("shared real playlists (%1 files)").arg(real.size())), real, dbPath);

    const QString generated = dir.filePath(QStringLiteral("generated.m3u"));
    {
        QFile out(generated);
        out.open(QIODevice::WriteOnly);
        out.write(GeneratePlaylist(200000, 4));
    }
    std::printf("generated playlist: %.1f MB\n", QFileInfo(generated).size() / 1048576.0);
    Compare("generated playlist", {generated}, dbPath);

    // The event loop keeps turning while the importer works on its thread.
    UserLibrary library;
    const qint64 id = FreshLibrary(dbPath, library);
    PlaylistImporter importer(dbPath);
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, sinceTick.restart());
    });
    QObject::connect(&importer, &PlaylistImporter::imported, &app, &QCoreApplication::quit);
    tick.start(1);
    sinceTick.start();
    importer.Import(id, generated, generated);
    app.exec();
    std::printf("longest event loop stall during a background import: %lld ms\n",
                static_cast<long long>(longestStallMs));

    // Listing the largest group: the library's query against a bare SELECT.
    const std::vector<PlaylistGroup> groups = library.Groups(id);
    const PlaylistGroup& group = groups.front();
    size_t sink = 0;
    const Cost bare = Measure([&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(library.Database().Handle(),
                           "SELECT id, name FROM playlist_channels WHERE playlist_id=? AND group_position=? "
                           "ORDER BY position;",
                           -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_int(s, 2, group.position);
        while (sqlite3_step(s) == SQLITE_ROW)
            sink += size_t(sqlite3_column_bytes(s, 1));
        sqlite3_finalize(s);
    }, 5);
    const Cost titles = Measure([&] { sink += library.ChannelTitles(id, group.position).size(); }, 5);
    const Cost full = Measure([&] { sink += library.Channels(id, group.position).size(); }, 5);
    // What the first play in a group costs the window (later plays reuse it).
    const Cost zapList = Measure([&] { sink += GroupZapList(library, id, group.position).Size(); }, 5);
    std::printf("reference bare SELECT of id and name of a group of %d channels: %.1f ms\n", group.channelCount,
                bare.seconds * 1000);
    std::printf("  channel titles of the group: %.1f ms (%.2f x reference)\n", titles.seconds * 1000,
                titles.seconds / bare.seconds);
    std::printf("  whole channels of the group: %.1f ms (%.2f x reference)\n", full.seconds * 1000,
                full.seconds / bare.seconds);
    std::printf("  the group as a list to zap in: %.1f ms (%.2f x reference)\n", zapList.seconds * 1000,
                zapList.seconds / bare.seconds);
    return sink == 0 ? 1 : 0;
}
