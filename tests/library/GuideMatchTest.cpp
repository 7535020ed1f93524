/*
 * Checks how guide channels are paired with playlist channels: how names are folded, how
 * guidematch::Choose ranks candidates, and how ProgrammeGuide finds them in the library. By the
 * cases, an id beats a name, an exact match beats a case-blind one, a folded name beats a base
 * name, and source order decides among equals.
 */
#include "GuideTestSupport.h"

#include "library/GuideMatch.h"
#include "library/ProgrammeGuide.h"

namespace {

using guidematch::Candidate;
using guidematch::Wanted;
using guidetest::GuideFixture;

TEST(GuideMatch, FoldsNamesForComparison)
{
    struct Case {
        const char* name;
        const char* folded;
        const char* base;
    };
    // FoldName lowercases, drops spaces and accents, maps full-width letters and ß to plain ones,
    // and keeps '-' and '+'. BaseName also drops a quality mark (HD, FHD, SD, even after a hyphen)
    // and a +1 shift, but only as a separate word: SHD and ARCHD stay, and a name that is only the
    // mark is kept whole.
    const Case cases[] = {
        {"BBC One", "bbcone", "bbcone"},
        {"Télé  Ünö", "teleuno", "teleuno"},
        {"Das Erste HD", "daserstehd", "daserste"},
        {"Das Erste FHD", "daserstefhd", "daserste"},
        {"Das Erste-SD", "daserste-sd", "daserste"},
        {"ITV +1", "itv+1", "itv"},
        {"ITV+1", "itv+1", "itv"},
        {"ITV HD +1", "itvhd+1", "itv"},
        {"Movies SHD", "moviesshd", "moviesshd"},   // not a word of its own
        {"ARCHD", "archd", "archd"},
        {"HD", "hd", "hd"},                         // nothing but the mark
        {"ＡＢＣ", "abc", "abc"},                   // full-width letters
        {"STRASSE", "strasse", "strasse"},
        {"Straße", "strasse", "strasse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guidematch::FoldName(QString::fromUtf8(c.name)), QString::fromUtf8(c.folded)) << c.name;
        EXPECT_EQ(guidematch::BaseName(QString::fromUtf8(c.name)), QString::fromUtf8(c.base)) << c.name;
    }
}

TEST(GuideMatch, ChoosesTheGuideChannelOfAChannel)
{
    // Each candidate gives id, source, guide channel id and names, as the expected ids bear out.
    const std::vector<Candidate> guide = {
        {1, 10, "bbc1.uk", {"BBC One", "BBC 1"}},
        {2, 10, "itv.uk", {"ITV"}},
        {3, 10, "itv1.uk", {"ITV +1"}},
        {4, 10, "arte.fr", {"Arte HD"}},
        {5, 20, "arte.de", {"ARTE"}},
        {6, 20, "BBC1.uk", {"BBC One London"}},
        {7, 30, "zdf.de", {"ZDF"}},
    };
    struct Case {
        const char* label;
        Wanted wanted;
        std::optional<qint64> expected;
    };
    // A wanted channel gives tvg-id, tvg-name, name and its own sources. "Arte FHD" reaches Arte
    // HD and ARTE only through base names; they tie, so source 10 wins unless 20 is listed. "ARTE
    // HD" folds like Arte HD, which beats ARTE's base match. "arte" folds to ARTE's own name,
    // which wins even when source 10 is listed.
    const Case cases[] = {
        {"id equal", {"itv.uk", "", "Something else", {}}, 2},
        {"id equal beats a case-blind id", {"BBC1.uk", "", "", {}}, 6},
        {"id equal ignoring case", {"ZDF.DE", "", "", {}}, 7},
        {"id beats names", {"itv.uk", "BBC One", "BBC One", {}}, 2},
        {"unknown id falls back to the tvg-name", {"nope", "BBC 1", "Whatever", {}}, 1},
        {"tvg-name before name", {"", "ITV", "BBC One", {}}, 2},
        {"name folded", {"", "", "bbc  one", {}}, 1},
        {"a time-shift channel takes its own guide first", {"", "", "ITV +1", {}}, 3},
        {"quality marks dropped on both sides, older source first", {"", "", "Arte FHD", {}}, 4},
        {"the playlist's own source wins among equals", {"", "", "Arte FHD", {20}}, 5},
        {"a name that folds alike beats one without its marks", {"", "", "ARTE HD", {}}, 4},
        {"and the other way round", {"", "", "arte", {10}}, 5},
        {"HD on our side only", {"", "", "ZDF HD", {}}, 7},
        {"no match", {"none.example", "Nothing", "Nothing", {}}, std::nullopt},
        {"empty channel matches nothing", {"", "", "", {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(guidematch::Choose(c.wanted, guide), c.expected);
    }
}

// The library finds the candidates through its indexes and ranks them.
TEST_F(GuideFixture, MatchesPlaylistCatalogueAndFavouriteChannels)
{
    ASSERT_TRUE(Import("<tv><channel id=\"das.erste.de\"><display-name>Das Erste HD</display-name></channel>"
                       "<channel id=\"orf1.at\"><display-name>ORF 1</display-name><display-name>ORF eins</display-name>"
                       "</channel></tv>")
                    .ok());
    ProgrammeGuide guide(library);
    // "Das Erste" reaches the stored "Das Erste HD" only once the HD mark is dropped.
    const std::optional<qint64> erste = guide.MatchName("Das Erste");
    ASSERT_TRUE(erste);
    EXPECT_EQ(guide.ChannelNames(*erste), QStringList{"Das Erste HD"});
    PlaylistChannel channel;
    // The tvg-id differs from the stored id only in case, and the name matches nothing, so the id
    // alone finds the channel.
    channel.tvgId = "ORF1.AT";
    channel.name = "Österreich 1";
    const std::optional<qint64> orf = guide.MatchChannel(channel);
    ASSERT_TRUE(orf);
    EXPECT_EQ(guide.ChannelNames(*orf), QStringList({"ORF 1", "ORF eins"}));
    channel.tvgId.clear();
    // With no id, the tvg-name folds to the channel's second display name.
    channel.tvgName = "orf EINS";
    EXPECT_EQ(guide.MatchChannel(channel), orf);
    EXPECT_FALSE(guide.MatchName("ORF 2"));
}

} // namespace
