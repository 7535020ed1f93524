/*
 * Defines the settings logging category, with warnings and above enabled by default.
 */
#include "settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "orvantix.settings", QtWarningMsg)
