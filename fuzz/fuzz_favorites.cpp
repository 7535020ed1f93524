// The favourites reader. Any file either loads or leaves the list as it was;
// every entry's address is decoded and checked as the player would; what
// loads is saved to a file that loads back to the same list.
#include "FuzzSupport.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CFavorites.h"
#include "catalogue/StreamAddress.h"

using fuzzsupport::Require;

namespace {

bool SameLists(const CFavorites& a, const CFavorites& b)
{
    return a.favoriteNames == b.favoriteNames && a.favoriteIcons == b.favoriteIcons
           && a.favoriteData == b.favoriteData && a.favoriteUrls == b.favoriteUrls;
}

// A carriage return in an attribute does not survive XML: tinyxml2 writes it
// as it is and reads it back as a line feed (and its version 9 can even turn
// a later "&" into one after a character reference). Values with one must
// still load back, but need not compare equal.
bool SurvivesXml(const CFavorites& favorites)
{
    for (int i = 0; i < favorites.Size(); ++i) {
        if (favorites.favoriteNames[i].contains(QLatin1Char('\r')) || favorites.favoriteData[i].contains('\r')
            || favorites.favoriteUrls[i].contains(QLatin1Char('\r')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::QuietLogging();
    fuzzsupport::ClearScratchFolder();
    const QString& folder = fuzzsupport::ScratchFolder();
    fuzzsupport::WriteFile(CFavorites::FilePath(folder), fuzzsupport::Bytes(data, size));

    CFavorites favorites;
    favorites.Append(QStringLiteral("kept"), 1, QByteArray(), QStringLiteral("http://127.0.0.1/kept"));
    const CFavorites before = favorites;
    if (!favorites.LoadFavorites(folder)) {
        Require(SameLists(favorites, before), "a failed load changed the list");
        return 0;
    }
    const int count = favorites.Size();
    Require(favorites.favoriteIcons.size() == count && favorites.favoriteData.size() == count
                && favorites.favoriteUrls.size() == count,
            "the four lists differ in length");
    for (int i = 0; i < count; ++i) {
        const QString address = favorites.favoriteData[i].isEmpty() ? favorites.favoriteUrls[i]
                                                                     : DecodeFavoriteData(favorites.favoriteData[i]);
        (void)streamaddress::Check(address, streamaddress::Origin::User);
    }

    QString reason;
    Require(favorites.SaveFavorites(folder, &reason), "saving what was loaded failed", reason);
    CFavorites reloaded;
    Require(reloaded.LoadFavorites(folder), "a saved file does not load");
    if (SurvivesXml(favorites))
        Require(SameLists(favorites, reloaded), "favourites changed through a save");
    return 0;
}
