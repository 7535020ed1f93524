#pragma once

// The user's preferences kept in Library.db (not in Settings.xml), as one
// schema migration: one row a preference, its value as text.
namespace preferencesschema {

inline constexpr const char* kMigration = R"sql(
CREATE TABLE preferences(
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
)sql";

} // namespace preferencesschema
