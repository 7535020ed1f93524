/*
 * Builds a full-text table in a private in-memory SQLite database on a worker thread, then copies
 * that table's storage into the caller's database. Add gathers rows into batches of kBatchSize.
 * Full batches are kept in `held` until kBatchesHeld of them exist, and then StartThread queues
 * them all in `waiting` and starts the worker. Later batches reach the worker through `waiting`,
 * which is capped at kBatchesWaiting, and emptied batches come back through `spare`. CopyInto
 * writes the held rows straight into the target when the thread never started; otherwise it joins
 * the worker and copies every real table. The mutex guards the queues and the failed, stopping and
 * finished flags, and one condition variable wakes both sides.
 */
#include "library/TokenTableBuilder.h"

namespace {

// Quotes an identifier by doubling its double quotes, so a"b becomes "a""b".
QByteArray Quoted(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

} // namespace

TokenTableBuilder::TokenTableBuilder(const QString& create, const QString& insert)
    : createTable(create)
    , insertRow(insert)
{
}

// Stops and joins the worker, so it never outlives the private database or the queues it uses.
TokenTableBuilder::~TokenTableBuilder() { Stop(); }

void TokenTableBuilder::Batch::Clear()
{
    rowids.clear();
    ends.clear();
    texts.resize(0);
}

// `texts` holds every row's text end to end, and `ends` records each row's end offset. With " a b"
// and then " c", ends are 4 and 6, and row 2 spans bytes 4 to 6. SQLITE_STATIC binds without
// copying, which works because each row is run before the next bind.
bool TokenTableBuilder::Batch::InsertInto(sqlite::Statement& insert) const
{
    qsizetype start = 0;
    for (size_t i = 0; i < Size(); ++i) {
        insert.Bind(1, rowids[i]);
        sqlite3_bind_text(insert.Handle(), 2, texts.constData() + start, int(ends[i] - start), SQLITE_STATIC);
        start = ends[i];
        const bool ok = insert.Run();
        insert.Rewind();
        if (!ok)
            return false;
    }
    return true;
}

bool TokenTableBuilder::Fail(const QString& message)
{
    // Empty messages are replaced so that `error` is never empty after a failure, which Add and
    // CopyInto test before doing anything.
    error = message.isEmpty() ? QStringLiteral("unknown error") : message;
    return false;
}

bool TokenTableBuilder::StartThread()
{
    // `started` is set before anything can fail, so after a failed start, CopyInto never falls
    // back to WriteHeldRows, and Add refuses rows because `error` is set.
    started = true;
    // Nothing here is ever rolled back: a failed build is thrown away whole.
    if (!db.Open(QStringLiteral(":memory:")) || !db.Execute("PRAGMA journal_mode=OFF;")
        || !db.Execute(createTable.toUtf8().constData()))
        return Fail(db.ErrorMessage());
    sqlite::Statement insert = db.Prepare(insertRow.toUtf8().constData());
    if (!insert.IsValid())
        return Fail(db.ErrorMessage());
    // The worker does not exist yet, so the held batches move into `waiting` in their original
    // order without the lock.
    for (Batch& batch : held)
        waiting.push_back(std::move(batch));
    held.clear();
    thread = std::thread([this, s = std::move(insert)]() mutable { Build(s); });
    return true;
}

void TokenTableBuilder::Build(sqlite::Statement& insert)
{
    // Sets `failed` under the lock and wakes Deliver, which is waiting on that flag.
    auto giveUp = [this](const QString& why) {
        {
            std::lock_guard lock(mutex);
            failed = true;
            threadError = why;
        }
        changed.notify_all();
    };
    // One transaction: the engine keeps its pending rows in memory and
    // writes them out in large segments instead of one per row.
    if (!db.Execute("BEGIN;"))
        return giveUp(db.ErrorMessage());
    Batch batch;
    while (Take(batch)) {
        if (!batch.InsertInto(insert))
            return giveUp(db.ErrorMessage());
        // The emptied batch goes to `spare`, so Deliver can reuse it for the next pending batch.
        batch.Clear();
        std::lock_guard lock(mutex);
        spare.push_back(std::move(batch));
        batch = Batch();
    }
    {
        std::lock_guard lock(mutex);
        // A stopped build returns without COMMIT, and the private database is thrown away.
        if (stopping)
            return;
    }
    insert = sqlite::Statement();
    if (!db.Execute("COMMIT;"))
        giveUp(db.ErrorMessage());
}

bool TokenTableBuilder::Take(Batch& batch)
{
    std::unique_lock lock(mutex);
    // Wakes on stop, finish or work. After `finished`, batches still queued are drained before it
    // returns false.
    changed.wait(lock, [this] { return stopping || finished || !waiting.empty(); });
    if (stopping || waiting.empty())
        return false;
    batch = std::move(waiting.front());
    waiting.pop_front();
    lock.unlock();
    changed.notify_all();
    return true;
}

bool TokenTableBuilder::Deliver()
{
    std::unique_lock lock(mutex);
    // Blocks while kBatchesWaiting batches are queued, which bounds memory. It returns false once
    // the worker has failed.
    changed.wait(lock, [this] { return failed || waiting.size() < kBatchesWaiting; });
    if (failed)
        return false;
    waiting.push_back(std::move(pending));
    pending = Batch();
    if (!spare.empty()) {
        pending = std::move(spare.back());
        spare.pop_back();
    }
    lock.unlock();
    changed.notify_all();
    return true;
}

bool TokenTableBuilder::Add(qint64 rowid, const QByteArray& text)
{
    if (!error.isEmpty())
        return false;
    pending.texts.append(text);
    pending.rowids.push_back(rowid);
    // Each row's end offset is cumulative within the batch.
    pending.ends.push_back(pending.texts.size());
    if (pending.Size() < kBatchSize)
        return true;
    if (!started) {
        held.push_back(std::move(pending));
        pending = Batch();
        // Only once kBatchesHeld full batches are held does the worker start. A short playlist
        // never starts it at all.
        return held.size() < kBatchesHeld || StartThread();
    }
    if (Deliver())
        return true;
    // `threadError` is written by the worker, so it is read under the lock.
    std::lock_guard lock(mutex);
    return Fail(threadError);
}

// Returns false when no thread was started. Otherwise it hands over the partial batch, sets
// `finished` so the worker drains the queue and commits, then waits for it.
bool TokenTableBuilder::Join()
{
    if (!thread.joinable())
        return false;
    if (pending.Size() > 0 && !Deliver()) {
        Stop();
        return false;
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
    thread.join();
    // The worker has ended, so `failed` can be read without the lock.
    return !failed;
}

void TokenTableBuilder::Stop()
{
    {
        std::lock_guard lock(mutex);
        // Makes Take return false at once, even with batches still queued, so Build returns
        // without committing.
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

// The path for builds that never started the thread: the rows go straight into the caller's new
// table, inside the caller's transaction.
bool TokenTableBuilder::WriteHeldRows(sqlite::Database& target)
{
    sqlite::Statement insert = target.Prepare(insertRow.toUtf8().constData());
    if (!insert.IsValid())
        return Fail(target.ErrorMessage());
    // The last, partial batch is written after the full held ones.
    held.push_back(std::move(pending));
    pending = Batch();
    for (const Batch& batch : held) {
        if (!batch.InsertInto(insert))
            return Fail(target.ErrorMessage());
    }
    held.clear();
    return true;
}

bool TokenTableBuilder::CopyInto(sqlite::Database& target)
{
    if (!error.isEmpty())
        return false;
    if (!started)
        return WriteHeldRows(target);
    if (!Join())
        return Fail(threadError.isEmpty() ? error : threadError);
    // The engine's storage: every real table of the private database (the
    // full-text table itself is virtual and has none of its own).
    sqlite::Statement names = db.Prepare("SELECT name FROM sqlite_schema WHERE type='table' AND rootpage>0;");
    if (!names.IsValid())
        return Fail(db.ErrorMessage());
    int copied = 0;
    int listed = SQLITE_ROW;
    while ((listed = names.Step()) == SQLITE_ROW) {
        const QByteArray name = Quoted(names.Text(0));
        sqlite::Statement read = db.Prepare(("SELECT * FROM " + name + ';').constData());
        if (!read.IsValid())
            return Fail(db.ErrorMessage());
        // The placeholder count comes from the private table's columns, which match the target's
        // because both were created from the same CREATE text.
        QByteArray insert = "INSERT INTO main." + name + " VALUES(?";
        for (int i = 1; i < sqlite3_column_count(read.Handle()); ++i)
            insert += ",?";
        insert += ");";
        // Whatever rows the target's new table already holds are removed first, so the copied rows
        // replace them instead of colliding with them.
        if (!target.Execute(("DELETE FROM main." + name + ';').constData()))
            return Fail(target.ErrorMessage());
        sqlite::Statement write = target.Prepare(insert.constData());
        if (!write.IsValid())
            return Fail(target.ErrorMessage());
        int rc = SQLITE_ROW;
        while ((rc = read.Step()) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(read.Handle()); ++i)
                write.BindValue(i + 1, read.Value(i));
            const bool ok = write.Run();
            write.Rewind();
            if (!ok)
                return Fail(target.ErrorMessage());
        }
        if (rc != SQLITE_DONE)
            return Fail(db.ErrorMessage());
        ++copied;
    }
    if (listed != SQLITE_DONE)
        return Fail(db.ErrorMessage());
    // No storage table was found, so nothing was copied.
    if (copied == 0)
        return Fail(QStringLiteral("the index was not built"));
    db.Close();
    return true;
}
