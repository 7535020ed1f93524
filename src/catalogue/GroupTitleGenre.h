#pragma once

#include <QString>

// Maps a playlist's group title onto a genre key. The title may list several
// categories separated by ";" or ","; the first one with a mapping decides.
// Matching ignores case and surrounding blanks. No mapping gives "Other".
class GroupTitleGenre {
public:
    static QString Map(const QString& groupTitle);
};
