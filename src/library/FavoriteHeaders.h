#pragma once

#include "catalogue/Channel.h"
#include "catalogue/Sqlite.h"

#include <QString>

// The header fields of favourites added from a playlist, kept in Library.db
// by address (Favorites.xml has no room for them). One object works on one
// library connection.
class FavoriteHeaders {
public:
    explicit FavoriteHeaders(sqlite::Database& db) : db(db) {}

    // Keeps `headers` for `address`, replacing what was kept; empty headers
    // forget the address.
    bool Remember(const QString& address, const StreamHeaders& headers);
    // What is kept for `address`; empty when nothing is.
    StreamHeaders For(const QString& address);
    bool Forget(const QString& address);

private:
    sqlite::Database& db;
};
