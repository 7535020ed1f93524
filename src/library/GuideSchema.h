#pragma once

// The programme guide's tables in Library.db, as one schema migration.
//
// A source is a guide file or address: named in a playlist's header
// (from_playlist) or added by the user (from_user); a source named by
// neither is removed. Its channels are stored with their XMLTV id and their
// display names, each name also folded for matching (see GuideMatch.h).
// Programmes are indexed by channel and start time; start and stop are
// seconds since the epoch, UTC. Titles have a full-text index over the
// programme table itself (external content: the index holds no copy).
namespace guideschema {

inline constexpr const char* kMigration = R"sql(
CREATE TABLE guide_sources(
    id INTEGER PRIMARY KEY,
    source TEXT NOT NULL UNIQUE,
    from_user INTEGER NOT NULL DEFAULT 0,
    from_playlist INTEGER NOT NULL DEFAULT 0,
    added INTEGER NOT NULL,
    refreshed INTEGER,
    etag TEXT,
    last_modified TEXT,
    last_error TEXT,
    channel_count INTEGER NOT NULL DEFAULT 0,
    programme_count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE guide_channels(
    id INTEGER PRIMARY KEY,
    source_id INTEGER NOT NULL REFERENCES guide_sources(id),
    xmltv_id TEXT NOT NULL,
    folded_id TEXT NOT NULL
);
CREATE INDEX guide_channels_by_source ON guide_channels(source_id);
CREATE INDEX guide_channels_by_id ON guide_channels(folded_id);
CREATE TABLE guide_channel_names(
    channel_id INTEGER NOT NULL REFERENCES guide_channels(id),
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    base TEXT NOT NULL,
    PRIMARY KEY(channel_id, position)
) WITHOUT ROWID;
CREATE INDEX guide_channel_names_by_base ON guide_channel_names(base);
CREATE TABLE guide_programmes(
    id INTEGER PRIMARY KEY,
    channel_id INTEGER NOT NULL,
    start INTEGER NOT NULL,
    stop INTEGER,
    title TEXT NOT NULL,
    sub_title TEXT NOT NULL,
    description TEXT NOT NULL
);
CREATE UNIQUE INDEX guide_programmes_by_channel ON guide_programmes(channel_id, start);
CREATE VIRTUAL TABLE guide_titles USING fts5(title, content='guide_programmes', content_rowid='id',
    tokenize='unicode61 remove_diacritics 2');
)sql";

} // namespace guideschema
