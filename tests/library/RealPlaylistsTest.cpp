/*
 * Imports every .m3u file in the shared iptv folder into a scratch library, and skips the test
 * when there are none. Each import is checked against a raw count of address lines, and every
 * stored row is checked afterwards.
 */
#include "library/PlaylistImport.h"

#include "catalogue/StreamAddress.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The real-world playlists shared beside the project, when present.
QStringList SharedPlaylists()
{
    const QDir folder(QStringLiteral(ORVANTIX_SHARED_DIR "/data/iptv"));
    QStringList paths;
    for (const QString& name : folder.entryList({"*.m3u"}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

// Every address line of a real list becomes a channel or is counted as
// skipped, and what is stored is a network stream.
TEST(RealPlaylists, ImportEveryAddressLine)
{
    const QStringList playlists = SharedPlaylists();
    if (playlists.isEmpty())
        GTEST_SKIP() << "no shared playlists in " ORVANTIX_SHARED_DIR "/data/iptv";
    ScratchFolder scratch;
    UserLibrary library;
    ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
    const std::atomic<bool> cancel{false};
    qint64 total = 0;
    for (const QString& path : playlists) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qint64 addressLines = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            // After trimming, an address line is any non-blank line that does not start with #.
            // Each such line must become either a channel or a skipped entry.
            addressLines += !line.isEmpty() && !line.startsWith('#');
        }
        const qint64 id = library.AddPlaylist(QFileInfo(path).baseName(), path);
        const ImportSummary summary = playlistimport::Run(library, id, path, path, {}, cancel);
        ASSERT_TRUE(summary.ok()) << DescribeFailure(summary.failure).toStdString();
        EXPECT_EQ(summary.channels + summary.skipped, addressLines);
        EXPECT_EQ(library.Playlist(id)->channelCount, summary.channels);
        total += summary.channels;
    }
    // Reads the channels of all imported playlists. Each address must be a network stream and each
    // name non-empty, and the row count must equal the summed channel counts.
    sqlite::Statement all = library.Database().Prepare("SELECT address, name FROM playlist_channels;");
    qint64 stored = 0;
    while (all.Step() == SQLITE_ROW) {
        ++stored;
        EXPECT_TRUE(streamaddress::IsNetworkStream(all.Text(0))) << all.Text(0).toStdString();
        EXPECT_FALSE(all.Text(1).isEmpty());
    }
    EXPECT_EQ(stored, total);
    // Requiring more than 1000 channels keeps a folder of near-empty lists from passing trivially.
    EXPECT_GT(total, 1000);
}

} // namespace
