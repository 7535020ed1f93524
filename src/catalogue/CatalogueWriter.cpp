#include "catalogue/CatalogueWriter.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/ChannelName.h"
#include "catalogue/StreamAddress.h"
#include "platform/AtomicFile.h"

#include <sqlite3.h>

namespace {

const char kSchema[] =
    "CREATE TABLE main (id INTEGER PRIMARY KEY, name TEXT, url BLOB, genre TEXT, country TEXT);"
    "CREATE INDEX main_genre ON main (genre, name COLLATE NOCASE);"
    "CREATE INDEX main_country ON main (country, name COLLATE NOCASE);";
const char kInsert[] = "INSERT INTO main (id, name, url, genre, country) VALUES (?, ?, ?, ?, ?);";

QString LineError(const ChannelEntry& entry, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(entry.line).arg(what);
}

QString NameLineError(const ChannelEntry& entry, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(entry.nameLine > 0 ? entry.nameLine : entry.line).arg(what);
}

void BindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

class MemoryDatabase {
public:
    MemoryDatabase() { sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr); }
    ~MemoryDatabase() { sqlite3_close(db); }
    MemoryDatabase(const MemoryDatabase&) = delete;
    MemoryDatabase& operator=(const MemoryDatabase&) = delete;

    bool Fill(const std::vector<ChannelEntry>& channels)
    {
        if (db == nullptr || sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        bool ok = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
        int id = 1;
        for (auto it = channels.begin(); ok && it != channels.end(); ++it, ++id) {
            const QByteArray stored = EncodeStoredAddress(it->url);
            sqlite3_bind_int(stmt, 1, id);
            BindText(stmt, 2, channelname::Cut(it->name));
            sqlite3_bind_blob(stmt, 3, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
            BindText(stmt, 4, it->genre);
            BindText(stmt, 5, it->country);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    QByteArray Bytes() const
    {
        sqlite3_int64 size = 0;
        unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
        if (data == nullptr)
            return QByteArray();
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        sqlite3_free(data);
        return bytes;
    }

private:
    sqlite3* db = nullptr;
};

} // namespace

QString CatalogueWriter::Check(const std::vector<ChannelEntry>& channels)
{
    for (const ChannelEntry& entry : channels) {
        if (const qsizetype at = channelname::FindRefusedControl(entry.name); at >= 0)
            return NameLineError(entry, QStringLiteral("the name holds the control character U+%1")
                                            .arg(QString::number(entry.name.at(at).unicode(), 16)
                                                     .toUpper()
                                                     .rightJustified(4, QLatin1Char('0'))));
        if (!cataloguekeys::IsGenre(entry.genre))
            return LineError(entry, QStringLiteral("unknown genre \"%1\"").arg(entry.genre));
        if (!cataloguekeys::IsCountry(entry.country))
            return LineError(entry, QStringLiteral("unknown country \"%1\"").arg(entry.country));
        if (entry.url.trimmed().isEmpty())
            return LineError(entry, QStringLiteral("empty address"));
        if (entry.url.contains(QChar(0)))
            return LineError(entry, QStringLiteral("address contains a zero character"));
        if (EncodeStoredAddress(entry.url).isEmpty())
            return LineError(entry, QStringLiteral("address longer than %1 bytes").arg(kMaxStoredAddressBytes - 7));
        // What a player may open from a catalogue: network streams and the
        // built-in demo channels, never local files, devices or filter graphs.
        if (const auto verdict = streamaddress::Check(entry.url, streamaddress::Origin::Outside);
            verdict.kind != streamaddress::Kind::Network && verdict.kind != streamaddress::Kind::Demo)
            return LineError(entry, QStringLiteral("address refused: %1").arg(verdict.reason));
    }
    return QString();
}

bool CatalogueWriter::Write(const QString& path, const std::vector<ChannelEntry>& channels, QString* error)
{
    QString problem = Check(channels);
    if (problem.isEmpty()) {
        MemoryDatabase database;
        const QByteArray bytes = database.Fill(channels) ? database.Bytes() : QByteArray();
        if (bytes.isEmpty())
            problem = QStringLiteral("could not build the catalogue in memory");
        else if (!atomicfile::Write(path, bytes))
            problem = QStringLiteral("cannot write %1").arg(path);
    }
    if (error)
        *error = problem;
    return problem.isEmpty();
}
