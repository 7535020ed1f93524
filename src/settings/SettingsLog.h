#pragma once

#include <QLoggingCategory>

// The settings layer's problems: language packs that cannot be used, the
// settings and favourites files that could not be saved. Warnings show by
// default; QT_LOGGING_RULES="orvantix.settings.debug=true" shows the rest.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
