/*
 * Builds a catalogue database once per suite from the real channel list and checks it against that
 * source. Each listed group must hold exactly the source's channels for its key, in NOCASE order.
 * Each id must map back to the source row at index id - 1, with the same address both as a plain
 * address and through the favorite-data encoding. NocaseCompare does the collation on the test
 * side so the order can be checked pair by pair.
 */
#include "support/RealCatalogue.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CDBase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

// SQLite's NOCASE: ASCII A-Z fold to lower case, everything else compares by
// its UTF-8 bytes, a shorter prefix first.
int NocaseCompare(const QString& a, const QString& b)
{
    // Only bytes A-Z change; every UTF-8 lead and continuation byte is 0x80 or above, so non-ASCII
    // letters keep their case.
    auto fold = [](const QString& s) {
        QByteArray bytes = s.toUtf8();
        for (char& c : bytes) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return bytes;
    };
    const QByteArray fa = fold(a);
    const QByteArray fb = fold(b);
    // memcmp compares bytes as unsigned; for "abc" against "ABCD" the first three bytes match
    // after folding, so the size check below returns -1 and the shorter name sorts first.
    const int common = std::memcmp(fa.constData(), fb.constData(), size_t(std::min(fa.size(), fb.size())));
    if (common != 0)
        return common;
    return fa.size() < fb.size() ? -1 : (fa.size() > fb.size() ? 1 : 0);
}

class RealCatalogueTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the database is built only once and the source list it came from
    // stays in the static fields for every test.
    static void SetUpTestSuite()
    {
        path = QStringLiteral(ORVANTIX_TEST_WORK_DIR "/real/Main2.db");
        built = realcatalogue::Build(path, source, problem);
    }

    void SetUp() override
    {
        // With no source list on this machine the tests are skipped; if the source exists but the
        // build failed, they fail with the build's message.
        if (!built && !QFile::exists(realcatalogue::SourcePath()))
            GTEST_SKIP() << problem.toStdString();
        ASSERT_TRUE(built) << problem.toStdString();
        ASSERT_TRUE(base.Open(path));
    }

    static inline QString path;
    static inline ChannelList source;
    static inline QString problem;
    static inline bool built = false;
    CDBase base;
};

} // namespace

TEST_F(RealCatalogueTest, ListsGroupsInNocaseOrderWithTheirAddresses)
{
    const struct {
        bool genre;
        const char* key;
    } groups[] = {{true, "Other"}, {true, "News"}, {false, "USA"}, {false, "Russia"}, {false, "Germany Local"}};

    for (const auto& group : groups) {
        const QString key = QString::fromLatin1(group.key);
        std::vector<std::pair<int, QString>> rows;
        auto add = [&](int id, const QString& name) { rows.emplace_back(id, name); };
        group.genre ? base.FillByGenre(key, add) : base.FillByCountry(key, add);

        const auto expected = std::count_if(source.channels.begin(), source.channels.end(), [&](const ChannelEntry& c) {
            return (group.genre ? c.genre : c.country) == key;
        });
        ASSERT_EQ(qsizetype(rows.size()), qsizetype(expected)) << group.key;
        ASSERT_GT(rows.size(), 0u) << group.key;

        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& [id, name] = rows[i];
            ASSERT_GE(id, 1);
            ASSERT_LE(size_t(id), source.channels.size());
            // Ids are 1-based positions in the source list, so id 1 is channels[0].
            const ChannelEntry& entry = source.channels[size_t(id - 1)];
            ASSERT_EQ(name, entry.name) << group.key << " id " << id;
            ASSERT_EQ(group.genre ? entry.genre : entry.country, key);
            if (i > 0) {
                // Adjacent names are checked with <= 0, so names equal under NOCASE may appear in
                // either order.
                ASSERT_LE(NocaseCompare(rows[i - 1].second, name), 0)
                    << group.key << ": \"" << rows[i - 1].second.toStdString() << "\" before \"" << name.toStdString() << "\"";
            }
            ASSERT_EQ(base.GetUrl(id), entry.url) << "id " << id;
        }
    }
}

TEST_F(RealCatalogueTest, EveryChannelPlaysTheSameAddressFromTheCatalogueAndAsAFavorite)
{
    for (size_t i = 0; i < source.channels.size(); ++i) {
        const int id = int(i + 1);
        const QString& url = source.channels[i].url;
        ASSERT_EQ(base.GetUrl(id), url) << "id " << id;
        ASSERT_EQ(DecodeFavoriteData(base.GetUrlData(id)), url) << "id " << id;
    }
    // One past the last id has no address.
    EXPECT_TRUE(base.GetUrl(int(source.channels.size()) + 1).isEmpty());
}
