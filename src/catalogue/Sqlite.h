#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sqlite3.h>
#include <utility>

// Small owning wrappers around an SQLite connection and a prepared statement,
// used by the catalogue reader and writer, the catalogue tool and the user's
// library. Errors are returned as booleans; the connection's message says why.
namespace sqlite {

class Statement;

class Database {
public:
    Database() = default;
    ~Database() { Close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Database& operator=(Database&& other) noexcept
    {
        if (this != &other) {
            Close();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }

    // Opens or creates the database file (flags as for sqlite3_open_v2). A
    // connection is used by one thread at a time, so SQLite's own locking
    // of it is left out.
    bool Open(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    sqlite3* Handle() const { return handle; }

    // Runs one or more statements without results.
    bool Execute(const char* sql);
    // An invalid statement when the connection is closed or `sql` is refused.
    Statement Prepare(const char* sql) const;
    // The whole database as one file image; empty on failure.
    QByteArray Serialize() const;
    QString ErrorMessage() const;
    qint64 LastInsertId() const { return sqlite3_last_insert_rowid(handle); }
    int Changes() const { return sqlite3_changes(handle); }

private:
    sqlite3* handle = nullptr;
};

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* s) : stmt(s) {}
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt(std::exchange(other.stmt, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept
    {
        if (this != &other) {
            sqlite3_finalize(stmt);
            stmt = std::exchange(other.stmt, nullptr);
        }
        return *this;
    }

    bool IsValid() const { return stmt != nullptr; }
    sqlite3_stmt* Handle() const { return stmt; }

    // Parameters count from 1, as in SQLite.
    void Bind(int index, qint64 value) { sqlite3_bind_int64(stmt, index, value); }
    void Bind(int index, int value) { sqlite3_bind_int(stmt, index, value); }
    // An empty string is bound as '' (a null QString too); BindNull for NULL.
    void Bind(int index, const QString& value);
    void BindUtf8(int index, const QByteArray& value)
    {
        sqlite3_bind_text(stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void BindNull(int index) { sqlite3_bind_null(stmt, index); }
    // A value as SQLite holds it (its own type kept).
    void BindValue(int index, const sqlite3_value* value) { sqlite3_bind_value(stmt, index, value); }
    void BindBlob(int index, const QByteArray& value)
    {
        sqlite3_bind_blob(stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    // NULL when the string is null, the text otherwise.
    void BindOptional(int index, const QString& value)
    {
        value.isNull() ? BindNull(index) : Bind(index, value);
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(stmt); }
    // Runs a statement without results; true on SQLITE_DONE.
    bool Run() { return Step() == SQLITE_DONE; }
    void Reset()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    // Ready to run again with the same parameters, for a caller that binds
    // every one of them anew each time (a row inserted per run).
    void Rewind() { sqlite3_reset(stmt); }

    qint64 Int64(int column) const { return sqlite3_column_int64(stmt, column); }
    int Int(int column) const { return sqlite3_column_int(stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }
    // The text of a column; a null QString for NULL.
    QString Text(int column) const;
    // The bytes of a column, as stored.
    QByteArray Blob(int column) const;
    // A column's value as SQLite holds it, valid until the next Step.
    sqlite3_value* Value(int column) const { return sqlite3_column_value(stmt, column); }
    // A column's text as UTF-8, valid until the next Step; empty for NULL.
    QByteArrayView Utf8(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QByteArrayView(text, text ? sqlite3_column_bytes(stmt, column) : 0);
    }

private:
    sqlite3_stmt* stmt = nullptr;
    QByteArray scratch; // UTF-8 of the text being bound, reused
};

// A transaction rolled back unless committed.
class Transaction {
public:
    // `immediate` takes the write lock at once (BEGIN IMMEDIATE).
    Transaction(Database& db, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool IsActive() const { return active; }
    bool Commit();

private:
    Database& db;
    bool active = false;
};

} // namespace sqlite
