/*
 * Defines lcFiles; its debug and info messages are off by default.
 */
#include "platform/FileLog.h"

Q_LOGGING_CATEGORY(lcFiles, "orvantix.files", QtWarningMsg)
