#pragma once

#include <QString>

namespace firststart {

// The language pack folder for a locale name such as "de_DE", "fr-CA" or
// "ru_RU.UTF-8": a shipped translation when the language matches one, else
// "English". Only the language part counts, so a region never matters and a
// different language with a similar code (nds, "Low German") gets English.
QString PackForLocale(const QString& localeName);

} // namespace firststart
