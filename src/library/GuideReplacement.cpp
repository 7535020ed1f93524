/*
 * Replaces one guide source's data inside a single transaction. Begin checks that the source still
 * exists, deletes its old data and prepares the inserts. AddChannel and AddProgramme insert rows,
 * and Slot creates a channel row the first time an xmltv id is seen. Commit fills missing stops,
 * prunes ended programmes, stores the counts and commits. Without Commit, destroying the object
 * rolls everything back. Failed keeps the first database error and returns false, for use as
 * `return Failed()`.
 */
#include "library/GuideReplacement.h"

#include "library/GuideMatch.h"

GuideReplacement::GuideReplacement(UserLibrary& l, qint64 id, qint64 nowUtc)
    : library(l)
    , sourceId(id)
    , cutoff(nowUtc - kKeepSeconds)
{
}

GuideReplacement::~GuideReplacement()
{
    // The prepared statements are released before the transaction is reset.
    insertChannel = sqlite::Statement();
    insertName = sqlite::Statement();
    insertProgramme = sqlite::Statement();
    indexTitle = sqlite::Statement();
    transaction.reset(); // rolls back unless committed
}

bool GuideReplacement::Failed()
{
    // Only the first error is kept, and the result is false whether or not an error was already
    // stored.
    if (error.isEmpty())
        error = library.Database().ErrorMessage();
    return false;
}

bool GuideReplacement::Begin()
{
    sqlite::Database& db = library.Database();
    transaction.emplace(db);
    if (!transaction->IsActive()) {
        error = QStringLiteral("The library is busy or cannot be written: %1").arg(db.ErrorMessage());
        return false;
    }
    sqlite::Statement exists = db.Prepare("SELECT 1 FROM guide_sources WHERE id=?;");
    exists.Bind(1, sourceId);
    // The source may have been removed while this job waited in the queue.
    if (exists.Step() != SQLITE_ROW) {
        error = QStringLiteral("The programme guide is no longer in the library.");
        return false;
    }
    // The old data is deleted inside the transaction, so any later failure brings it back.
    if (!guidesources::DeleteData(db, sourceId))
        return Failed();
    insertChannel = db.Prepare("INSERT INTO guide_channels(source_id, xmltv_id, folded_id) VALUES(?,?,?);");
    insertName = db.Prepare("INSERT INTO guide_channel_names(channel_id, position, name, base) VALUES(?,?,?,?);");
    insertProgramme = db.Prepare(
        "INSERT OR IGNORE INTO guide_programmes(channel_id, start, stop, title, sub_title, description) "
        "VALUES(?,?,?,?,?,?);");
    indexTitle = db.Prepare("INSERT INTO guide_titles(rowid, title) VALUES(?,?);");
    if (!insertChannel.IsValid() || !insertName.IsValid() || !insertProgramme.IsValid() || !indexTitle.IsValid())
        return Failed();
    return true;
}

GuideReplacement::ChannelSlot* GuideReplacement::Slot(const QString& xmltvId)
{
    // Slots are keyed by xmltv id, so a programme of a channel that has not been seen yet creates
    // that channel's row.
    auto found = channels.find(xmltvId);
    if (found != channels.end())
        return &*found;
    // Past kMaxChannels this returns nullptr without setting an error, and callers treat that as
    // "ignore".
    if (channelCount >= kMaxChannels)
        return nullptr;
    insertChannel.Bind(1, sourceId);
    insertChannel.Bind(2, xmltvId);
    insertChannel.Bind(3, xmltvId.toCaseFolded());
    const bool ok = insertChannel.Run();
    insertChannel.Reset();
    if (!ok) {
        Failed();
        return nullptr;
    }
    ++channelCount;
    ChannelSlot slot;
    slot.rowId = library.Database().LastInsertId();
    return &*channels.insert(xmltvId, slot);
}

bool GuideReplacement::AddChannel(const XmltvChannel& channel)
{
    ChannelSlot* slot = Slot(channel.id);
    if (!slot)
        return error.isEmpty(); // beyond the cap: ignored
    for (const QString& name : channel.displayNames) {
        // Names are deduplicated per channel and capped, and position follows the order in which
        // they first appear.
        if (slot->names.size() >= XmltvReader::kMaxDisplayNames || slot->names.contains(name))
            continue;
        insertName.Bind(1, slot->rowId);
        insertName.Bind(2, int(slot->names.size()));
        insertName.Bind(3, name);
        // The base form is stored so that candidates can be looked up by BaseName.
        insertName.Bind(4, guidematch::BaseName(name));
        const bool ok = insertName.Run();
        insertName.Reset();
        if (!ok)
            return Failed();
        slot->names.append(name);
    }
    return true;
}

bool GuideReplacement::AddProgramme(const XmltvProgramme& p)
{
    // Programmes that already ended are skipped before any channel row is made, while one without
    // a stop is kept.
    if (p.stop && *p.stop < cutoff)
        return true;
    ChannelSlot* slot = Slot(p.channel);
    if (!slot)
        return error.isEmpty();
    insertProgramme.Bind(1, slot->rowId);
    insertProgramme.Bind(2, p.start);
    if (p.stop)
        insertProgramme.Bind(3, *p.stop);
    else
        insertProgramme.BindNull(3);
    insertProgramme.Bind(4, p.title);
    insertProgramme.Bind(5, p.subTitle);
    insertProgramme.Bind(6, p.description);
    const bool ok = insertProgramme.Run();
    insertProgramme.Reset();
    if (!ok)
        return Failed();
    // INSERT OR IGNORE leaves zero changes for a duplicate, so the first copy wins and the
    // duplicate is neither counted nor indexed.
    if (library.Database().Changes() == 0)
        return true; // the same channel and start again
    ++programmeCount;
    // The title index entry shares the programme's rowid, which lets the forget statement find it
    // by id.
    indexTitle.Bind(1, library.Database().LastInsertId());
    indexTitle.Bind(2, p.title);
    const bool indexed = indexTitle.Run();
    indexTitle.Reset();
    // Gives true when the title was indexed, and otherwise false through Failed.
    return indexed || Failed();
}

bool GuideReplacement::Commit(const GuideRefreshRecord& record)
{
    // Refuses unless Begin opened a transaction that is still active.
    if (!transaction || !transaction->IsActive())
        return false;
    sqlite::Database& db = library.Database();
    // A missing stop takes the next start on the same channel, or else its own start. For example,
    // starts 1000 (no stop) and 1800 give the first programme a stop of 1800.
    sqlite::Statement fillStops = db.Prepare(
        "UPDATE guide_programmes SET stop=coalesce((SELECT min(n.start) FROM guide_programmes n "
        "WHERE n.channel_id=guide_programmes.channel_id AND n.start>guide_programmes.start), start) "
        "WHERE stop IS NULL;");
    // Index entries are removed while their programmes still exist, so this must run before prune.
    // Like prune, it covers programmes of every source.
    sqlite::Statement forget = db.Prepare(
        "INSERT INTO guide_titles(guide_titles, rowid, title) SELECT 'delete', id, title FROM guide_programmes "
        "WHERE stop<?;");
    sqlite::Statement prune = db.Prepare("DELETE FROM guide_programmes WHERE stop<?;");
    // The count is taken after pruning and replaces the running programmeCount.
    sqlite::Statement count = db.Prepare(
        "SELECT count(*) FROM guide_programmes WHERE channel_id IN (SELECT id FROM guide_channels WHERE source_id=?);");
    forget.Bind(1, cutoff);
    prune.Bind(1, cutoff);
    count.Bind(1, sourceId);
    if (!fillStops.Run() || !forget.Run() || !prune.Run() || count.Step() != SQLITE_ROW)
        return Failed();
    programmeCount = count.Int64(0);
    sqlite::Statement source = db.Prepare(
        "UPDATE guide_sources SET refreshed=?, etag=?, last_modified=?, last_error=NULL, channel_count=?, "
        "programme_count=? WHERE id=?;");
    // Without a valid refresh time, the time of commit is used.
    source.Bind(1, (record.when.isValid() ? record.when : QDateTime::currentDateTimeUtc()).toSecsSinceEpoch());
    source.BindOptional(2, record.etag.isEmpty() ? QString() : record.etag);
    source.BindOptional(3, record.lastModified.isEmpty() ? QString() : record.lastModified);
    source.Bind(4, channelCount);
    source.Bind(5, programmeCount);
    source.Bind(6, sourceId);
    // The insert statements are released before the commit.
    insertChannel = sqlite::Statement();
    insertName = sqlite::Statement();
    insertProgramme = sqlite::Statement();
    indexTitle = sqlite::Statement();
    if (!source.Run() || !transaction->Commit())
        return Failed();
    return true;
}
