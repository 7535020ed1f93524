/*
 * Replaces one playlist's channels and its search-index rows from an M3U file, and turns the
 * resulting counts into a short text. Run first rejects a file that cannot be opened, does not
 * look like a playlist, or is an HLS stream. It then begins a ChannelReplacement and a search
 * TableWriter, and passes each parsed channel through one write step: cancel check, channel row,
 * then search row. Large files are parsed on a ChannelFeed thread in batches, small ones inline.
 * Commit comes last, only after every channel was written, the file read without error and no
 * cancel was seen.
 */
#include "library/PlaylistImport.h"

#include "library/ChannelFeed.h"
#include "library/M3uReader.h"
#include "library/SearchIndex.h"
#include "library/SearchText.h"

#include <QFile>
#include <QLocale>
#include <optional>

QString DescribeSummary(const ImportSummary& summary)
{
    // A fixed English locale gives the separators of the header's example whatever the user's
    // locale: 41200 becomes "41,200".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Only exactly 1 takes the singular, so 0 reads "0 channels".
    QString text = summary.channels == 1 ? QStringLiteral("1 channel")
                                         : QStringLiteral("%1 channels").arg(english.toString(summary.channels));
    if (summary.skipped > 0)
        text += QStringLiteral(", %1 skipped").arg(english.toString(summary.skipped));
    return text;
}

namespace playlistimport {

namespace {
// A smaller file is read on the writing thread: a thread of its own would
// cost more than it saves.
constexpr qint64 kFeedFromBytes = 1 << 20;

// A summary with zero counts whose failure carries the problem, so ok() is false.
ImportSummary Failed(PlaylistProblem problem, const QString& detail)
{
    ImportSummary summary;
    summary.failure = {problem, detail};
    return summary;
}

// The text goes inside "This is not a playlist (%1)."; Run calls this only for kinds other than
// Playlist, so the empty result is never shown.
QString ContentName(ContentKind kind)
{
    switch (kind) {
    case ContentKind::Empty:
        return QStringLiteral("empty");
    case ContentKind::Html:
        return QStringLiteral("a web page");
    case ContentKind::Binary:
        return QStringLiteral("binary data");
    case ContentKind::Playlist:
        break;
    }
    return {};
}
} // namespace

ImportSummary Run(UserLibrary& library, qint64 playlistId, const QString& filePath, const QString& source,
                  const RefreshRecord& record, const std::atomic<bool>& cancel,
                  const std::function<void(qint64)>& progress)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(PlaylistProblem::CannotRead, file.errorString());
    // peek leaves the read position at 0, so the reader still starts at the first byte.
    const QByteArray head = file.peek(4096);
    const ContentKind kind = SniffContent(head);
    if (kind != ContentKind::Playlist)
        return Failed(PlaylistProblem::NotAPlaylist, ContentName(kind));
    // The segments or variants of one stream (HLS) are not channels: the
    // address plays as it is.
    if (head.contains("#EXT-X-TARGETDURATION") || head.contains("#EXT-X-STREAM-INF"))
        return Failed(PlaylistProblem::Stream, {});

    ChannelReplacement replacement(library, playlistId);
    if (!replacement.Begin())
        return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
    // The search index's rows of the playlist are replaced in the same
    // transaction as its channels.
    searchindex::TableWriter searchRows(library.Database());
    if (!searchRows.Begin(searchindex::SourceKind::Playlist, playlistId))
        return Failed(PlaylistProblem::LibraryError, searchRows.ErrorMessage());
    M3uReader reader(file, source);
    // Holds the first failure; once it is set, write returns false and both loops below stop.
    std::optional<ImportSummary> stopped;
    // The search row is keyed by LastInsertId, so it must come right after Add on the same
    // connection; progress fires on each 1000th channel (1000, 2000, ...).
    auto write = [&](const PlaylistChannel& channel, const QByteArray& folded) {
        if (cancel.load(std::memory_order_relaxed))
            stopped = Failed(PlaylistProblem::Cancelled, {});
        else if (!replacement.Add(channel, folded))
            stopped = Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
        else if (!searchRows.AddFolded(library.Database().LastInsertId(), folded))
            stopped = Failed(PlaylistProblem::LibraryError, searchRows.ErrorMessage());
        else if (progress && replacement.Count() % 1000 == 0)
            progress(replacement.Count());
        return !stopped;
    };
    // kFeedFromBytes is 1 << 20 = 1,048,576 bytes; a file of exactly that size takes the feed.
    if (file.size() >= kFeedFromBytes) {
        // The file is read and the names folded on the feed's thread while
        // this one writes; the reader is ours again once the feed stops.
        ChannelFeed feed(reader);
        ChannelFeed::Batch batch;
        // The inner break only leaves the batch; the !stopped test then ends the outer loop
        // without taking another batch.
        while (!stopped && feed.Take(batch)) {
            for (const ChannelFeed::Item& item : batch) {
                if (!write(item.channel, item.folded))
                    break;
            }
        }
    } else {
        PlaylistChannel channel;
        // Here the name is folded on this thread; the loop ends when the reader runs out or a
        // write fails.
        while (reader.Next(channel) && write(channel, searchtext::FoldName(channel.name))) {
        }
    }
    if (stopped)
        return *stopped;
    // A false Next can mean a read error as well as the end; the file's error tells them apart.
    if (file.error() != QFileDevice::NoError)
        return Failed(PlaylistProblem::CannotRead, file.errorString());
    // A file with the header but no channels is accepted and empties the playlist; without header,
    // channels or skipped lines it is refused.
    if (replacement.Count() == 0 && reader.Skipped() == 0 && !reader.SawHeader())
        return Failed(PlaylistProblem::NotAPlaylist, QStringLiteral("no channels"));
    // A cancel that arrives after the last channel is still honoured here, before anything is
    // committed.
    if (cancel.load())
        return Failed(PlaylistProblem::Cancelled, {});
    // The stored record gets the guide addresses the reader found, and the current UTC time when
    // the caller gave none.
    RefreshRecord stored = record;
    stored.guideAddresses = reader.GuideAddresses();
    if (!stored.when.isValid())
        stored.when = QDateTime::currentDateTimeUtc();
    // Finishing the search rows first means their failure returns before the channels are
    // committed.
    if (!searchRows.Finish())
        return Failed(PlaylistProblem::LibraryError, searchRows.ErrorMessage());
    if (!replacement.Commit(stored))
        return Failed(PlaylistProblem::LibraryError, replacement.ErrorMessage());
    ImportSummary summary;
    summary.channels = replacement.Count();
    summary.skipped = reader.Skipped();
    return summary;
}

} // namespace playlistimport
