#pragma once

// Version 2 of Library.db: the search index's bookkeeping, the recent
// channels, the last channel and the choice to resume it.
//
// The search index itself is a pair of tables per source (created by
// SearchIndex: search_favorites, search_catalogue, search_playlist_<id>, each
// with its _names table), so that replacing or removing a source drops its
// tables instead of deleting its rows one by one. search_sources lists them; for the catalogue it keeps
// the file, size and modification time it was built from.
//
// A recent entry keeps everything needed to play it again (address and
// header fields), so it outlives the playlist it came from. `played` orders
// the entries, newest highest; the address identifies an entry.
inline constexpr const char* kLibrarySchema2 = R"sql(
CREATE TABLE search_sources(
    table_name TEXT PRIMARY KEY,
    kind INTEGER NOT NULL,
    playlist_id INTEGER NOT NULL DEFAULT 0,
    origin_path TEXT NOT NULL DEFAULT '',
    origin_size INTEGER NOT NULL DEFAULT -1,
    origin_modified INTEGER NOT NULL DEFAULT -1,
    entries INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE recent_channels(
    address TEXT PRIMARY KEY,
    played INTEGER NOT NULL,
    name TEXT NOT NULL,
    user_agent TEXT NOT NULL,
    referrer TEXT NOT NULL,
    header_origin TEXT NOT NULL,
    source INTEGER NOT NULL,
    source_id INTEGER NOT NULL,
    playlist_id INTEGER NOT NULL
);
CREATE TABLE last_channel(
    slot INTEGER PRIMARY KEY CHECK(slot = 1),
    address TEXT NOT NULL,
    name TEXT NOT NULL,
    user_agent TEXT NOT NULL,
    referrer TEXT NOT NULL,
    header_origin TEXT NOT NULL,
    source INTEGER NOT NULL,
    source_id INTEGER NOT NULL,
    playlist_id INTEGER NOT NULL
);
CREATE TABLE playback_choices(
    key TEXT PRIMARY KEY,
    value INTEGER NOT NULL
) WITHOUT ROWID;
)sql";
