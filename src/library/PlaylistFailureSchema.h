#pragma once

// Why a playlist's last refresh failed, as a code and its detail beside the
// English sentence (last_error), so the window says it in the language pack
// in use when it shows it, in this run or a later one. The code is the
// number of a PlaylistProblem; 0 is none (a failure recorded before the code
// was kept shows its sentence).
namespace playlistfailureschema {

inline constexpr const char* kMigration = R"sql(
ALTER TABLE playlists ADD COLUMN last_problem INTEGER NOT NULL DEFAULT 0;
ALTER TABLE playlists ADD COLUMN last_problem_detail TEXT NOT NULL DEFAULT '';
)sql";

} // namespace playlistfailureschema
