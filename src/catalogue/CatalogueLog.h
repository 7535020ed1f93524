#pragma once

#include <QLoggingCategory>

// The channel data's messages: which catalogue is in use, which ones were
// skipped (debug, through QT_LOGGING_RULES="orvantix.catalogue.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
