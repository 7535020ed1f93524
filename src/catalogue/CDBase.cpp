#include "catalogue/CDBase.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "catalogue/CatalogueLog.h"
#include "catalogue/Sqlite.h"
#include "platform/Folders.h"


namespace {

const char kCatalogueName[] = "Main2.db";
const char kSelectUrl[] = "SELECT url FROM main WHERE id=?;";
const char kSelectGenre[] = "SELECT id,name FROM main WHERE genre=? ORDER BY name COLLATE NOCASE;";
const char kSelectCountry[] = "SELECT id,name FROM main WHERE country=? ORDER BY name COLLATE NOCASE;";
// A page of a group in the listing order, ties broken by id. The row-value
// comparison lets SQLite start inside the (column, name NOCASE) index, whose
// entries end with the rowid, instead of skipping rows. NULL names come first;
// past one only the remaining NULL names and every named row follow.
const char* PageQuery(CDBase::GroupColumn column, bool atStart, bool afterNull)
{
    static const char* const kQueries[2][3] = {
        {"SELECT id,name FROM main WHERE genre=?1 ORDER BY name COLLATE NOCASE,id LIMIT ?4;",
         "SELECT id,name FROM main WHERE genre=?1 AND (name,id)>(?2 COLLATE NOCASE,?3) "
         "ORDER BY name COLLATE NOCASE,id LIMIT ?4;",
         "SELECT id,name FROM main WHERE genre=?1 AND (name IS NOT NULL OR id>?3) "
         "ORDER BY name COLLATE NOCASE,id LIMIT ?4;"},
        {"SELECT id,name FROM main WHERE country=?1 ORDER BY name COLLATE NOCASE,id LIMIT ?4;",
         "SELECT id,name FROM main WHERE country=?1 AND (name,id)>(?2 COLLATE NOCASE,?3) "
         "ORDER BY name COLLATE NOCASE,id LIMIT ?4;",
         "SELECT id,name FROM main WHERE country=?1 AND (name IS NOT NULL OR id>?3) "
         "ORDER BY name COLLATE NOCASE,id LIMIT ?4;"},
    };
    return kQueries[column == CDBase::GroupColumn::Genre ? 0 : 1][atStart ? 0 : afterNull ? 2 : 1];
}

const char kProbe[] = "SELECT id,name,url,genre,country FROM main LIMIT 0;";

} // namespace

CDBase::~CDBase()
{
    Close();
}

bool CDBase::Open()
{
    // A file of that name that is no catalogue (empty, damaged, another
    // database) must not hide a good one further down the list.
    for (const QString& path : folders::CataloguePlaces(kCatalogueName)) {
        if (Open(path)) {
            qCDebug(lcCatalogue) << "channel catalogue in use:" << path;
            return true;
        }
        qCDebug(lcCatalogue) << "no readable channel catalogue at" << path;
    }
    return false;
}

bool CDBase::Open(const QString& path)
{
    Close();
    if (!db.Open(path, SQLITE_OPEN_READONLY)) {
        Close();
        return false;
    }
    // The file is read lazily: only a statement on `main` shows it is a catalogue.
    if (!db.Prepare(kProbe).IsValid()) {
        Close();
        return false;
    }
    openPath = path;
    return true;
}

void CDBase::Close()
{
    db.Close();
    openPath.clear();
}

QByteArray CDBase::StoredAddress(int id) const
{
    sqlite::Statement stmt = db.Prepare(kSelectUrl);
    if (!stmt.IsValid())
        return QByteArray();
    stmt.Bind(1, id);
    if (stmt.Step() != SQLITE_ROW)
        return QByteArray();
    return stmt.Blob(0);
}

QString CDBase::GetUrl(int id) const
{
    const QByteArray stored = StoredAddress(id);
    return DecodeStoredAddress(reinterpret_cast<const uint8_t*>(stored.constData()), size_t(stored.size()));
}

QByteArray CDBase::GetUrlData(int id) const
{
    return Base64Encode(StoredAddress(id));
}

void CDBase::FillByGenre(const QString& key, const RowSink& addRow) const
{
    FillGroup(kSelectGenre, key, addRow);
}

void CDBase::FillByCountry(const QString& key, const RowSink& addRow) const
{
    FillGroup(kSelectCountry, key, addRow);
}

void CDBase::FillGroup(const char* sql, const QString& key, const RowSink& addRow) const
{
    sqlite::Statement stmt = db.Prepare(sql);
    if (!stmt.IsValid())
        return;
    stmt.Bind(1, key);
    while (stmt.Step() == SQLITE_ROW) {
        if (addRow)
            addRow(stmt.Int(0), stmt.Text(1));
    }
}

CDBase::PageCursor::~PageCursor()
{
    sqlite3_value_free(name); // accepts a null pointer
}

void CDBase::PageCursor::Rewind()
{
    sqlite3_value_free(name);
    name = nullptr;
    id = 0;
    atStart = true;
}

int CDBase::ReadPage(GroupColumn column, const QString& key, PageCursor& cursor, int limit,
                     const PageSink& addRow) const
{
    if (limit <= 0)
        return 0;
    sqlite::Statement stmt = db.Prepare(PageQuery(column, cursor.atStart, cursor.name == nullptr));
    if (!stmt.IsValid())
        return 0;
    stmt.Bind(1, key);
    if (!cursor.atStart) {
        // The stored value itself, so a name kept as a number or blob still
        // compares the way the index orders it.
        if (cursor.name)
            stmt.BindValue(2, cursor.name);
        stmt.Bind(3, cursor.id);
    }
    stmt.Bind(4, limit);
    int count = 0;
    while (stmt.Step() == SQLITE_ROW) {
        const qint64 id = stmt.Int64(0);
        // The key is copied before the name is read as text, which may
        // convert the column's value in place.
        sqlite3_value* stored = stmt.Value(1);
        sqlite3_value_free(cursor.name);
        cursor.name = sqlite3_value_type(stored) == SQLITE_NULL ? nullptr : sqlite3_value_dup(stored);
        cursor.id = id;
        cursor.atStart = false;
        if (addRow)
            addRow(id, stmt.Utf8(1));
        ++count;
    }
    return count;
}
