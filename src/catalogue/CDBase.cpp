#include "catalogue/CDBase.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "platform/Folders.h"

#include <QFile>
#include <QLoggingCategory>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcCatalogue, "orvantix.catalogue", QtInfoMsg)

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

// Finalises the statement when the scope ends.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt != nullptr; }
    sqlite3_stmt* get() const { return stmt; }

private:
    sqlite3_stmt* stmt = nullptr;
};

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
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    // The file is read lazily: only a statement on `main` shows it is a catalogue.
    if (!Statement(db, kProbe)) {
        Close();
        return false;
    }
    return true;
}

void CDBase::Close()
{
    sqlite3_close(db); // accepts a null handle
    db = nullptr;
}

QByteArray CDBase::StoredAddress(int id) const
{
    Statement stmt(db, kSelectUrl);
    if (!stmt)
        return QByteArray();
    sqlite3_bind_int(stmt.get(), 1, id);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW)
        return QByteArray();
    // The blob first, then its length: that order keeps the value as stored.
    const void* blob = sqlite3_column_blob(stmt.get(), 0);
    const int bytes = sqlite3_column_bytes(stmt.get(), 0);
    if (blob == nullptr || bytes <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(blob), bytes);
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
    Statement stmt(db, sql);
    if (!stmt)
        return;
    const QByteArray utf8 = key.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const int id = sqlite3_column_int(stmt.get(), 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        const QString name = text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), 1)) : QString();
        if (addRow)
            addRow(id, name);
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
    Statement stmt(db, PageQuery(column, cursor.atStart, cursor.name == nullptr));
    if (!stmt)
        return 0;
    const QByteArray utf8 = key.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    if (!cursor.atStart) {
        // The stored value itself, so a name kept as a number or blob still
        // compares the way the index orders it.
        if (cursor.name)
            sqlite3_bind_value(stmt.get(), 2, cursor.name);
        sqlite3_bind_int64(stmt.get(), 3, cursor.id);
    }
    sqlite3_bind_int(stmt.get(), 4, limit);
    int count = 0;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(stmt.get(), 0);
        // The key is copied before the name is read as text, which may
        // convert the column's value in place.
        sqlite3_value* stored = sqlite3_column_value(stmt.get(), 1);
        sqlite3_value_free(cursor.name);
        cursor.name = sqlite3_value_type(stored) == SQLITE_NULL ? nullptr : sqlite3_value_dup(stored);
        cursor.id = id;
        cursor.atStart = false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        const int bytes = sqlite3_column_bytes(stmt.get(), 1);
        if (addRow)
            addRow(id, QByteArrayView(text, text ? bytes : 0));
        ++count;
    }
    return count;
}
