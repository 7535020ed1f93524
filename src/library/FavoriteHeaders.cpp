/*
 * Stores, looks up and deletes one row of favorite_headers per address through the shared library
 * connection. Remember turns empty headers into a Forget, so Remember never stores a row with no
 * header.
 */
#include "library/FavoriteHeaders.h"

bool FavoriteHeaders::Remember(const QString& address, const StreamHeaders& headers)
{
    if (address.isEmpty())
        return false;
    if (headers.IsEmpty())
        return Forget(address);
    // INSERT OR REPLACE on the primary key keeps at most one row per address, and the new headers
    // replace the old ones.
    sqlite::Statement s = db.Prepare("INSERT OR REPLACE INTO favorite_headers(address, user_agent, referrer, "
                                     "header_origin) VALUES(?,?,?,?);");
    s.Bind(1, address);
    s.Bind(2, headers.userAgent);
    s.Bind(3, headers.referrer);
    s.Bind(4, headers.origin);
    return s.Run();
}

StreamHeaders FavoriteHeaders::For(const QString& address)
{
    sqlite::Statement s =
        db.Prepare("SELECT user_agent, referrer, header_origin FROM favorite_headers WHERE address=?;");
    if (!s.IsValid())
        return {};
    s.Bind(1, address);
    // An address with no row, like a statement that cannot step, gives default-constructed empty
    // headers.
    if (s.Step() != SQLITE_ROW)
        return {};
    return StreamHeaders{s.Text(0), s.Text(1), s.Text(2)};
}

bool FavoriteHeaders::Forget(const QString& address)
{
    sqlite::Statement s = db.Prepare("DELETE FROM favorite_headers WHERE address=?;");
    s.Bind(1, address);
    return s.Run();
}
