#pragma once

#include "library/ChannelRef.h"
#include "library/SearchIndex.h"
#include "library/SearchText.h"
#include "catalogue/Sqlite.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct SearchHit {
    ChannelRef channel;
    // Catalogue: the genre key; playlist: its group (empty: "Other");
    // favourites: empty.
    QString group;
    // Catalogue: the country key; empty otherwise.
    QString country;
    searchtext::Match match = searchtext::Match::Inside;
};

// The hits of one source, best first.
struct SearchGroup {
    searchindex::SourceKind kind = searchindex::SourceKind::Catalogue;
    qint64 playlistId = 0;
    QString title; // the playlist's name; empty for favourites and catalogue
    std::vector<SearchHit> hits;
    qint64 matches = 0; // every match of the source, beyond the limit too
};

struct SearchResults {
    quint64 generation = 0;
    QString query;
    // Favourites, catalogue, then the playlists in the order they were added;
    // sources without a hit are left out.
    std::vector<SearchGroup> groups;
    // The query folds to fewer than two characters: nothing is searched.
    bool tooShort = false;
    // A newer query replaced this one before it finished; the groups are
    // incomplete and must not be shown.
    bool superseded = false;
};

// Finds channels by any part of their name in the search index of
// Library.db. One object is one read connection, for one thread at a time;
// any thread may own one. Readers never wait for an import (write-ahead
// log): they see the index as of the last commit.
//
// Queries of three characters or more match anywhere in a name. Two
// characters match only at the start of a word ("24" finds "France 24",
// not "A124"); one character finds nothing, as it would match most of a
// large list. Order in each source: whole-word matches, then word starts,
// then matches inside a word; then shorter names; then by name.
class ChannelSearch {
public:
    static constexpr int kMinimumQueryLength = 2;

    bool Open(const QString& libraryPath);
    bool IsOpen() const { return db.IsOpen(); }
    QString ErrorMessage() const { return error; }

    // `limit` is the number of hits kept per source. `superseded` is asked
    // now and then; when it answers true the search stops at once.
    SearchResults Find(const QString& query, int limit, const std::function<bool()>& superseded = {});

private:
    sqlite::Database db;
    QString error;
};

// Runs searches on a worker thread of its own, newest keystroke first: each
// Find supersedes every earlier one, which stops where it is, and only the
// newest results are handed out.
class SearchRunner : public QObject {
    Q_OBJECT
public:
    explicit SearchRunner(const QString& libraryPath, int limitPerSource = 50, QObject* parent = nullptr);
    ~SearchRunner() override;

    // Returns at once with the query's generation; `found` follows.
    quint64 Find(const QString& query);
    quint64 LatestGeneration() const { return latest.load(); }

signals:
    // Only for the newest query; stale results are dropped.
    void found(const SearchResults& results);

private:
    QString libraryPath;
    int limit;
    std::atomic<quint64> latest{0};
    QThread thread;
    QObject* worker = nullptr; // lives on `thread`
    std::unique_ptr<ChannelSearch> search; // used on `thread` only
};
