/*
 * Checks the zap list that the browser hands to its owner when a channel is played, and how
 * ChannelResolver turns a stored channel reference back into a playable channel. Playing from the
 * catalogue sends the channel's whole group in tree order. Playing a favourite sends the whole
 * favourites list. Catalogue entries in a list carry no address until each one is resolved. The
 * fixture's owner records every list and play it receives, and the tests read them back.
 */
#include "BrowserFixture.h"

#include "browser/ChannelResolver.h"
#include "catalogue/AddressDecoder.h"
#include "catalogue/Base64.h"
#include "catalogue/CDBase.h"
#include "support/QtPrinters.h"

#include <QListWidget>
#include <QTabBar>

namespace {

using ZapLists = BrowserFixture;

// Collects the entry names in list order so a whole list compares as one QStringList.
QStringList Names(const ZapList& list)
{
    QStringList names;
    for (size_t i = 0; i < list.Size(); ++i)
        names << list.At(i).name;
    return names;
}

TEST_F(ZapLists, ACatalogueChannelComesWithItsGroupsChannelsInTreeOrder)
{
    Open();
    // Canada: a Local sub-group first, then its channels by name.
    DoubleClick(ExpandAndFind(200, "Beta"));
    ASSERT_EQ(owner.lists.size(), 1u);
    const auto& [list, index] = owner.lists[0];
    EXPECT_EQ(Names(list), QStringList({"alpha news", "Beta", "Maple"}));
    // Index 1 is the position of the double-clicked "Beta" within the list sent.
    EXPECT_EQ(index, 1u);
    // Addresses are deciphered as each plays.
    EXPECT_TRUE(list.At(2).address.isEmpty());
    EXPECT_EQ(browser->Resolve(list.At(2)).address, Url(4));
    ASSERT_EQ(owner.plays.size(), 1u);
    // The play itself is for "Beta" with Url(3), marked Outside because it came from the
    // catalogue.
    EXPECT_EQ(owner.plays[0].url, Url(3));
    EXPECT_EQ(owner.plays[0].origin, streamaddress::Origin::Outside);
}

TEST_F(ZapLists, AFavouriteComesWithTheWholeFavouritesList)
{
    // The first favourite stores a catalogue address as Base64 of its enciphered bytes, the second
    // has neither data nor a typed address, and the third has only a typed address.
    favorites.Append("From the catalogue", 3, Base64Encode(EncodeStoredAddress(Url(6))), QString());
    favorites.Append("No address", 10, QByteArray(), QString());
    favorites.Append("Typed in", 10, QByteArray(), "http://typed.test/live.ts");
    Open();
    browser->Tabs()->setCurrentIndex(CChannelDlg::TabFavorites);
    browser->List()->setCurrentRow(2);
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.lists.size(), 1u);
    const auto& [list, index] = owner.lists[0];
    EXPECT_EQ(Names(list), QStringList({"From the catalogue", "No address", "Typed in"}));
    // Row 2 is "Typed in", so the index is 2 and the play uses the typed address with origin User.
    EXPECT_EQ(index, 2u);
    // Unlike catalogue entries, a favourite's stored data is already decoded into the list entry.
    EXPECT_EQ(list.At(0).address, Url(6));
    EXPECT_TRUE(list.At(1).address.isEmpty());
    EXPECT_EQ(owner.plays[0].origin, streamaddress::Origin::User);
    // An address that comes from stored catalogue data resolves as Outside, even though it belongs
    // to a favourite.
    EXPECT_EQ(browser->Resolve(list.At(0)).origin, streamaddress::Origin::Outside);

    // An entry without an address still plays nothing.
    browser->List()->setCurrentRow(1);
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    // Selecting the address-less entry sends no second list; the count stays at one.
    EXPECT_EQ(owner.lists.size(), 1u);
}

// What each kind of reference opens, including references that outlived
// their entry (a recent channel whose favourite moved or was deleted).
TEST_F(ZapLists, ReferencesResolveAsTheirSourcePlays)
{
    CDBase catalogue;
    ASSERT_TRUE(catalogue.Open(scratch.Path() + "Main2.db"));
    CFavorites mine;
    mine.Append("Catalogue fav", 3, Base64Encode(EncodeStoredAddress(Url(2))), QString());
    mine.Append("Typed fav", 10, QByteArray(), "http://typed.test/a.ts");
    // With the third argument null, the playlist cases can only use the address their reference
    // carries.
    const ChannelResolver resolver(&catalogue, &mine, nullptr);

    using streamaddress::Origin;
    struct Case {
        const char* label;
        ChannelSource source;
        qint64 id;
        QString address;
        QString expectedAddress;
        Origin expectedOrigin;
    };
    // For a catalogue id, the known id 5 yields the catalogue's address, and the unknown id 99
    // falls back to the carried address, or to nothing. Favourite ids are list positions 0 and 1.
    // For position 7, past the list's end, the carried address is kept with origin Outside. A
    // carried typed address on position 0 is kept and marked User.
    const Case cases[] = {
        {"catalogue entry", ChannelSource::Catalogue, 5, "", Url(5), Origin::Outside},
        {"catalogue entry not in the catalogue", ChannelSource::Catalogue, 99, "", "", Origin::Outside},
        {"catalogue entry with its address", ChannelSource::Catalogue, 99, Url(1), Url(1), Origin::Outside},
        {"favourite from the catalogue", ChannelSource::Favorite, 0, "", Url(2), Origin::Outside},
        {"typed-in favourite", ChannelSource::Favorite, 1, "", "http://typed.test/a.ts", Origin::User},
        {"favourite that moved", ChannelSource::Favorite, 0, "http://typed.test/a.ts", "http://typed.test/a.ts",
         Origin::User},
        {"favourite that is gone", ChannelSource::Favorite, 7, "/etc/passwd", "/etc/passwd", Origin::Outside},
        {"removed playlist's channel", ChannelSource::Playlist, 12, "http://list.test/1.ts", "http://list.test/1.ts",
         Origin::Outside},
        {"playlist channel without a library", ChannelSource::Playlist, 12, "", "", Origin::Outside},
        {"address given by the user", ChannelSource::Address, 0, "http://given.test/x.ts", "http://given.test/x.ts",
         Origin::User},
    };
    // Every reference carries the name "Name" and the user agent "Box/1". The name must come
    // through unchanged for every source.
    for (const Case& c : cases) {
        ChannelRef ref;
        ref.source = c.source;
        ref.id = c.id;
        ref.name = "Name";
        ref.address = c.address;
        ref.userAgent = "Box/1";
        const Channel channel = resolver.Resolve(ref);
        EXPECT_EQ(channel.address, c.expectedAddress) << c.label;
        EXPECT_EQ(channel.origin, c.expectedOrigin) << c.label;
        EXPECT_EQ(channel.name, "Name") << c.label;
        // The user agent is checked only for playlist references, where it must become the
        // channel's header.
        if (c.source == ChannelSource::Playlist) {
            EXPECT_EQ(channel.headers.userAgent, "Box/1") << c.label;
        }
    }
}

} // namespace
