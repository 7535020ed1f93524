/*
 * Tells whether a string is exactly one of the fixed genre or country keys, by a linear
 * case-sensitive search of the header's tables.
 */
#include "catalogue/CatalogueKeys.h"

#include <QString>
#include <algorithm>

namespace cataloguekeys {
namespace {

template <size_t N>
bool Contains(const std::array<const char*, N>& keys, QStringView key)
{
    return std::any_of(keys.begin(), keys.end(), [key](const char* k) {
        // This compares the view against Latin-1 text without building a QString; "news" does not
        // match "News".
        return key.compare(QLatin1StringView(k), Qt::CaseSensitive) == 0;
    });
}

} // namespace

bool IsGenre(QStringView key) { return Contains(kGenres, key); }
bool IsCountry(QStringView key) { return Contains(kCountries, key); }

} // namespace cataloguekeys
