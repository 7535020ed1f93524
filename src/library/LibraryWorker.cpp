/*
 * Runs the search index updates and the playback memory writes as jobs on a LibraryThread with its
 * own connection. Each public method posts one job that captures its arguments by value and does
 * its work on the worker thread. The result is then sent back to this object's thread through a
 * queued call that emits the matching signal. The `stopping` flag is shared with the catalogue
 * rebuild, which polls it so the destructor can cut a long rebuild short.
 */
#include "library/LibraryWorker.h"

#include "library/LibraryLog.h"
#include "library/PlaybackMemory.h"
#include "library/UserLibrary.h"

#include <QElapsedTimer>

LibraryWorker::LibraryWorker(const QString& path, QObject* parent)
    : QObject(parent)
    , thread(path, QStringLiteral("Library worker"))
{
}

// Members are destroyed after this body runs, and `thread` goes first. So the rebuild sees
// `stopping` set while LibraryThread's destructor waits for the jobs already posted.
LibraryWorker::~LibraryWorker() { stopping = true; }

void LibraryWorker::IndexCatalogue(const QString& main2Path)
{
    Post([this, main2Path](UserLibrary* lib) {
        // A result is always signalled, even when the library cannot be opened, so the receiver is
        // never left waiting.
        searchindex::CatalogueIndexOutcome outcome;
        if (!lib) {
            outcome.error = QStringLiteral("the library could not be opened");
        } else {
            QElapsedTimer sinceProgress;
            sinceProgress.start();
            outcome = searchindex::UpdateCatalogue(lib->Database(), main2Path, stopping, [&](qint64 done, qint64 total) {
                // Progress is throttled to at most one signal every 100 ms. The final call, where
                // `done` reaches `total`, always gets through.
                if (done < total && sinceProgress.elapsed() < 100)
                    return;
                sinceProgress.restart();
                QMetaObject::invokeMethod(this, [this, done, total] { emit catalogueProgress(done, total); },
                                          Qt::QueuedConnection);
            });
        }
        // An error that comes while stopping is not logged as a warning.
        if (!outcome.error.isEmpty() && !stopping)
            qCWarning(lcLibrary).noquote() << "search index of the catalogue:" << outcome.error;
        QMetaObject::invokeMethod(this, [this, outcome] { emit catalogueIndexed(outcome.rebuilt, outcome.entries, outcome.error); },
                                  Qt::QueuedConnection);
    });
}

void LibraryWorker::IndexFavorites(const std::vector<searchindex::FavoriteName>& favorites)
{
    Post([this, favorites](UserLibrary* lib) {
        QString error;
        // When the library cannot be opened, `error` stays empty and the warning carries no
        // detail.
        const bool ok = lib && searchindex::ReplaceFavorites(lib->Database(), favorites, &error);
        if (!ok)
            qCWarning(lcLibrary).noquote() << "search index of the favourites:" << error;
        QMetaObject::invokeMethod(this, [this, ok] { emit favoritesIndexed(ok); }, Qt::QueuedConnection);
    });
}

void LibraryWorker::RecordPlayed(const ChannelRef& channel)
{
    Post([this, channel](UserLibrary* lib) {
        // A missing library counts as a failed write, and `written(false)` is still emitted.
        const bool ok = lib && PlaybackMemory(lib->Database()).RecordPlayed(channel);
        QMetaObject::invokeMethod(this, [this, ok] { emit written(ok); }, Qt::QueuedConnection);
    });
}

void LibraryWorker::ClearRecent()
{
    Post([this](UserLibrary* lib) {
        const bool ok = lib && PlaybackMemory(lib->Database()).ClearRecent();
        QMetaObject::invokeMethod(this, [this, ok] { emit written(ok); }, Qt::QueuedConnection);
    });
}

void LibraryWorker::SetResumeLastChannel(bool on)
{
    Post([this, on](UserLibrary* lib) {
        const bool ok = lib && PlaybackMemory(lib->Database()).SetResumeLastChannel(on);
        QMetaObject::invokeMethod(this, [this, ok] { emit written(ok); }, Qt::QueuedConnection);
    });
}
