#include "catalogue/Sqlite.h"

#include <QFile>
#include <QStringEncoder>

namespace sqlite {

namespace {
// SQLite's memory statistics, which nothing here reads, cost a process-wide
// lock around every allocation: two threads that each work on their own
// connection would wait for each other at every row. Set before the first
// connection opens (later the call is refused and changes nothing).
[[maybe_unused]] const bool kMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
} // namespace

bool Database::Open(const QString& path, int flags)
{
    Close();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is allocated even on failure and holds the message.
        return false;
    }
    sqlite3_extended_result_codes(handle, 1);
    return true;
}

void Database::Close()
{
    if (handle) {
        sqlite3_close_v2(handle);
        handle = nullptr;
    }
}

bool Database::Execute(const char* sql)
{
    return handle && sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement Database::Prepare(const char* sql) const
{
    sqlite3_stmt* stmt = nullptr;
    if (!handle || sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return Statement();
    return Statement(stmt);
}

QByteArray Database::Serialize() const
{
    sqlite3_int64 size = 0;
    unsigned char* data = handle ? sqlite3_serialize(handle, "main", &size, 0) : nullptr;
    if (data == nullptr)
        return QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3_free(data);
    return bytes;
}

QString Database::ErrorMessage() const
{
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("the database is not open");
}

void Statement::Bind(int index, const QString& value)
{
    if (value.isEmpty()) {
        sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
        return;
    }
    // SQLite copies the text, so one buffer serves every call.
    if (scratch.size() < value.size() * 3)
        scratch.resize(value.size() * 3);
    // Most texts are plain ASCII: copied as they are, the encoder only
    // takes the rest from the first other character on.
    const auto* units = reinterpret_cast<const char16_t*>(value.constData());
    const qsizetype size = value.size();
    char* out = scratch.data();
    qsizetype ascii = 0;
    while (ascii < size && units[ascii] < 0x80) {
        out[ascii] = char(units[ascii]);
        ++ascii;
    }
    char* end = out + ascii;
    if (ascii < size) {
        QStringEncoder encoder(QStringEncoder::Utf8);
        end = encoder.appendToBuffer(end, QStringView(value).sliced(ascii));
    }
    sqlite3_bind_text(stmt, index, scratch.constData(), int(end - scratch.constData()), SQLITE_TRANSIENT);
}

QString Statement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QByteArray Statement::Blob(int column) const
{
    // The blob first, then its length: that order keeps the value as stored.
    const void* blob = sqlite3_column_blob(stmt, column);
    const int bytes = sqlite3_column_bytes(stmt, column);
    if (blob == nullptr || bytes <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(blob), bytes);
}

Transaction::Transaction(Database& d, bool immediate)
    : db(d)
{
    active = db.Execute(immediate ? "BEGIN IMMEDIATE;" : "BEGIN;");
}

Transaction::~Transaction()
{
    if (active)
        db.Execute("ROLLBACK;");
}

bool Transaction::Commit()
{
    if (!active)
        return false;
    active = false;
    if (db.Execute("COMMIT;"))
        return true;
    db.Execute("ROLLBACK;");
    return false;
}

} // namespace sqlite
