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
    return true;
}

void CDBase::Close()
{
    db.Close();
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
