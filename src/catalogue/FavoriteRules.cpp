/*
 * Pure helpers over row numbers and a CFavorites: selection arithmetic for delete and move, and
 * the choice between a favourite's Data text and its typed address.
 */
#include "catalogue/FavoriteRules.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CFavorites.h"

namespace favoriterules {

int RowAfterDelete(int removed, int countAfter)
{
    if (countAfter <= 0)
        return -1;
    // Example: with 5 entries left, removing row 5 selects 4 and removing row 2 selects 2.
    return removed >= countAfter ? countAfter - 1 : removed;
}

int MoveTarget(int row, int count, int step)
{
    const int target = row + step;
    if (row < 0 || row >= count || target < 0 || target >= count)
        return -1;
    return target;
}

QString PlayAddress(const CFavorites& favorites, int row)
{
    if (row < 0 || row >= favorites.Size())
        return QString();
    // A non-empty Data text wins even when an address is typed in too.
    if (!favorites.favoriteData[row].isEmpty())
        return DecodeFavoriteData(favorites.favoriteData[row]);
    return favorites.favoriteUrls[row];
}

streamaddress::Origin PlayOrigin(const CFavorites& favorites, int row)
{
    // A row out of range counts as Outside.
    if (row >= 0 && row < favorites.Size() && favorites.favoriteData[row].isEmpty())
        return streamaddress::Origin::User;
    return streamaddress::Origin::Outside;
}

} // namespace favoriterules
