/*
 * Defines lcCatalogue; only warnings and above show unless logging rules say otherwise.
 */
#include "catalogue/CatalogueLog.h"

Q_LOGGING_CATEGORY(lcCatalogue, "orvantix.catalogue", QtWarningMsg)
