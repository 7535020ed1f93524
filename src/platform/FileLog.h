#pragma once

#include <QLoggingCategory>

// Problems with the program's own files (settings, favourites, language
// packs): unreadable files kept aside, failed saves, stale temporaries.
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
