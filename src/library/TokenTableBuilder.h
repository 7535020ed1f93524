#pragma once

#include "catalogue/Sqlite.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Builds a full-text table on a thread of its own, in a private in-memory
// database, while the caller writes its other rows into the library; at the
// end the table's storage (the full-text engine's own tables beside it) is
// copied into the library's table of the same definition, inside the
// caller's open transaction. The same SQLite library writes both, so the
// copied rows are a valid index of that table.
//
// A small source is not worth a thread and a database: its first rows are
// held, and when there are no more than kBatchesHeld batches of them in the
// end, CopyInto() writes them into the library's table directly.
//
// Until CopyInto() the library is not touched: a builder that is destroyed,
// fails or dies with its process leaves nothing behind. At most a few
// batches of rows wait for the thread, so a large source is never held
// whole.
class TokenTableBuilder {
public:
    static constexpr size_t kBatchSize = 1024;
    static constexpr size_t kBatchesHeld = 4;
    static constexpr size_t kBatchesWaiting = 8;

    // Stops the thread (a partial table is thrown away).
    ~TokenTableBuilder();
    TokenTableBuilder(const TokenTableBuilder&) = delete;
    TokenTableBuilder& operator=(const TokenTableBuilder&) = delete;

    // `createTable` creates the full-text table, exactly as in the library;
    // `insertRow` inserts one row into it, its rowid and its text as
    // parameters 1 and 2.
    TokenTableBuilder(const QString& createTable, const QString& insertRow);
    // Hands one row over; false once the thread has failed or could not
    // start.
    bool Add(qint64 rowid, const QByteArray& text);
    // Waits for the thread to take every row, then replaces the rows of the
    // storage tables of `db`'s table of the same name with the private
    // ones. `db` must be inside a transaction, its table created empty by
    // the same statement and not written since.
    bool CopyInto(sqlite::Database& db);
    // Whether the rows went to a thread (else they are held for CopyInto).
    bool IsParallel() const { return started; }
    QString ErrorMessage() const { return error; }

private:
    // Rows side by side in a few buffers that go back and forth between the
    // threads, so that handing rows over allocates nothing once they exist.
    struct Batch {
        std::vector<qint64> rowids;
        std::vector<qsizetype> ends; // of each row's text in `texts`
        QByteArray texts;

        size_t Size() const { return rowids.size(); }
        void Clear();
        // Runs `insert` for each row; false at the first refused one.
        bool InsertInto(sqlite::Statement& insert) const;
    };

    bool StartThread();
    void Build(sqlite::Statement& insert);
    bool Deliver();
    bool WriteHeldRows(sqlite::Database& target);
    bool Take(Batch& batch);
    bool Join();
    void Stop();
    bool Fail(const QString& message);

    QString createTable;
    QString insertRow;
    sqlite::Database db;
    Batch pending;
    std::vector<Batch> held; // until the thread starts
    bool started = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> waiting;
    std::vector<Batch> spare; // taken by the thread, for the next rows
    bool finished = false; // no more rows will come
    bool stopping = false; // throw the work away
    bool failed = false;   // the thread gave up; `threadError` says why
    QString threadError;
    std::thread thread;

    QString error;
};
