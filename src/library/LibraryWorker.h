#pragma once

#include "library/ChannelRef.h"
#include "library/LibraryThread.h"
#include "library/SearchIndex.h"

#include <QObject>
#include <atomic>

// Keeps the search index of the catalogue and the favourites and the
// playback memory (recent channels, last channel, resume choice) up to date
// on a worker thread with its own connection to Library.db, so the window
// never waits for the library's write lock (a playlist import may hold it
// for seconds). Jobs run one after the other in the order given.
class LibraryWorker : public QObject {
    Q_OBJECT
public:
    explicit LibraryWorker(const QString& libraryPath, QObject* parent = nullptr);
    // Stops a catalogue rebuild that runs (the previous index stays) and
    // waits for the other jobs already given.
    ~LibraryWorker() override;

    // Rebuilds the catalogue part of the index when `main2Path` changed
    // (size and modification time) since it was indexed.
    void IndexCatalogue(const QString& main2Path);
    void IndexFavorites(const std::vector<searchindex::FavoriteName>& favorites);
    void RecordPlayed(const ChannelRef& channel);
    void ClearRecent();
    void SetResumeLastChannel(bool on);

signals:
    void catalogueProgress(qint64 done, qint64 total);
    // `rebuilt` is false when the index was current or on an error.
    void catalogueIndexed(bool rebuilt, qint64 entries, const QString& error);
    void favoritesIndexed(bool ok);
    // After RecordPlayed, ClearRecent and SetResumeLastChannel.
    void written(bool ok);

private:
    void Post(std::function<void(UserLibrary*)> job) { thread.Post(std::move(job)); }

    std::atomic<bool> stopping{false};
    LibraryThread thread; // last: its jobs use the members above
};
