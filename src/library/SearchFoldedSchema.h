#pragma once

// A playlist channel's name folded for searching (see SearchText.h), kept
// in its own row. A playlist's search index is then only its full-text table
// of trigram tokens: the folded names a search checks its candidates
// against are read from the channels, so an import writes one row less per
// channel. Channels imported before this column existed keep '' until their
// playlist is read again; their index still has its own names table, which
// the search reads instead.
namespace searchfoldedschema {

inline constexpr const char* kMigration = R"sql(
ALTER TABLE playlist_channels ADD COLUMN folded TEXT NOT NULL DEFAULT '';
)sql";

} // namespace searchfoldedschema
