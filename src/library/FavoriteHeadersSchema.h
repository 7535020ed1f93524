#pragma once

// The header fields of favourites added from a playlist, as one schema
// migration of Library.db. Favorites.xml keeps a name and an address only;
// the user agent, referrer and origin the playlist gave for that address
// are kept here, keyed by the address, and sent when the favourite plays.
namespace favoriteheadersschema {

inline constexpr const char* kMigration = R"sql(
CREATE TABLE favorite_headers(
    address TEXT PRIMARY KEY,
    user_agent TEXT NOT NULL,
    referrer TEXT NOT NULL,
    header_origin TEXT NOT NULL
) WITHOUT ROWID;
)sql";

} // namespace favoriteheadersschema
