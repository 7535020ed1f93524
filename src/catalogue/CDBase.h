#pragma once

#include "catalogue/Sqlite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// Read-only access to the channel catalogue "Main2.db" (table `main`: id,
// name, url, genre, country). Every operation prepares, runs and finalises its
// own statement. A missing or unreadable catalogue is not an error anyone sees:
// listings stay empty and addresses come back empty.
class CDBase {
public:
    using RowSink = std::function<void(int id, const QString& name)>;

    CDBase() = default;
    CDBase(const CDBase&) = delete;
    CDBase& operator=(const CDBase&) = delete;
    virtual ~CDBase();

    // Opens "Main2.db" from the working directory, else from the program
    // folder: the first one that is a readable catalogue. The one in use is
    // logged (category "orvantix.catalogue", debug level).
    bool Open();
    // Opens the given file read-only. True when it is a readable catalogue;
    // otherwise the connection is dropped and every query yields nothing.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return db.IsOpen(); }
    // The file opened; empty while none is.
    QString Path() const { return openPath; }

    // The playable address of a channel; empty when there is no such channel,
    // its address is null, or the catalogue is unavailable.
    QString GetUrl(int id) const;
    // The channel's stored address bytes as Base64 (a favourite's "Data").
    QByteArray GetUrlData(int id) const;

    // Hands every channel of the group to `addRow`, ordered by name with
    // ASCII letters compared case-insensitively (SQLite's NOCASE). A null name
    // arrives as an empty one. An error ends the listing at that row.
    void FillByGenre(const QString& key, const RowSink& addRow) const;
    void FillByCountry(const QString& key, const RowSink& addRow) const;

    // Where a paged listing of a group stands: after the last row handed out
    // (its name as stored, and its id), or at the start.
    class PageCursor {
    public:
        PageCursor() = default;
        ~PageCursor();
        PageCursor(const PageCursor&) = delete;
        PageCursor& operator=(const PageCursor&) = delete;
        void Rewind();
        bool AtStart() const { return atStart; }

    private:
        friend class CDBase;
        bool atStart = true;
        sqlite3_value* name = nullptr; // a copy of the stored value, null for SQL NULL
        qint64 id = 0;
    };
    enum class GroupColumn { Genre, Country };
    using PageSink = std::function<void(qint64 id, QByteArrayView utf8Name)>;

    // The next `limit` channels of the group after `cursor`, in the order of
    // FillByGenre / FillByCountry (ties by id), read with an index range
    // rather than an offset: each page costs the same wherever it is. Moves
    // the cursor past them and returns how many were handed out; fewer than
    // `limit` means the group ended or the query failed.
    int ReadPage(GroupColumn column, const QString& key, PageCursor& cursor, int limit,
                 const PageSink& addRow) const;

private:
    QByteArray StoredAddress(int id) const;
    void FillGroup(const char* sql, const QString& key, const RowSink& addRow) const;

    sqlite::Database db;
    QString openPath;
};
