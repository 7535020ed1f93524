#include "library/ChannelNavigator.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

ZapList List(const QStringList& names)
{
    std::vector<ChannelRef> channels;
    for (const QString& name : names) {
        ChannelRef c;
        c.name = name;
        c.address = "http://127.0.0.1/" + name;
        channels.push_back(c);
    }
    return ZapList(std::move(channels));
}

struct Step {
    const char* action; // "choose A 0", "choose one x", "next", "previous", "back"
    const char* plays;  // the channel played; "" when nothing plays
};

struct ZapCase {
    const char* label;
    std::vector<Step> steps;
};

void PrintTo(const ZapCase& c, std::ostream* os) { *os << c.label; }

class ZapTable : public ::testing::TestWithParam<ZapCase> {};

TEST_P(ZapTable, PlaysTheExpectedChannelAtEachStep)
{
    const ZapList a = List({"a0", "a1", "a2"});
    const ZapList b = List({"b0", "b1"});
    ChannelNavigator navigator;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        const QStringList words = QString::fromLatin1(step.action).split(u' ');
        const ChannelRef* played = nullptr;
        if (words[0] == "choose" && words[1] == "one") {
            ChannelRef single;
            single.name = words[2];
            single.address = "http://127.0.0.1/" + words[2];
            played = navigator.Choose(single);
        } else if (words[0] == "choose") {
            played = navigator.Choose(words[1] == "A" ? a : b, size_t(words[2].toInt()));
        } else if (words[0] == "next") {
            played = navigator.Next();
        } else if (words[0] == "previous") {
            played = navigator.Previous();
        } else {
            played = navigator.Back();
        }
        EXPECT_EQ(played ? played->name : QString(), QString::fromLatin1(step.plays))
            << "step " << index << ": " << step.action;
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ZapTable,
    ::testing::Values(
        ZapCase{"nothing chosen yet", {{"next", ""}, {"previous", ""}, {"back", ""}}},
        ZapCase{"next and previous wrap",
                {{"choose A 1", "a1"}, {"next", "a2"}, {"next", "a0"}, {"previous", "a2"}, {"previous", "a1"}}},
        ZapCase{"back toggles between the last two",
                {{"choose A 0", "a0"}, {"back", ""}, {"next", "a1"}, {"back", "a0"}, {"back", "a1"}, {"back", "a0"}}},
        ZapCase{"the list follows where the channel was chosen",
                {{"choose A 2", "a2"}, {"choose B 1", "b1"}, {"next", "b0"}, {"next", "b1"}, {"back", "b0"},
                 {"choose A 0", "a0"}, {"previous", "a2"}}},
        ZapCase{"back returns to the other list too",
                {{"choose A 1", "a1"}, {"choose B 0", "b0"}, {"back", "a1"}, {"next", "a2"}, {"back", "a1"},
                 {"back", "a2"}}},
        ZapCase{"a channel outside any list stays on itself",
                {{"choose A 0", "a0"}, {"choose one x", "x"}, {"next", "x"}, {"back", "a0"}, {"back", "x"}}},
        ZapCase{"choosing the playing channel again keeps back",
                {{"choose A 0", "a0"}, {"choose A 1", "a1"}, {"choose A 1", "a1"}, {"back", "a0"}}},
        ZapCase{"an index past the end plays nothing", {{"choose B 2", ""}, {"next", ""}}}));

} // namespace

namespace {

TEST(ZapOverUnplayable, PassesOverChannelsThatCannotPlayAndKeepsBack)
{
    const ZapList list = List({"a0", "gone", "a2", "lost"});
    const auto playable = [](const ChannelRef& c) { return !c.name.startsWith("gone") && !c.name.startsWith("lost"); };
    ChannelNavigator navigator;
    navigator.Choose(list, 0);
    const ChannelRef* played = navigator.Next(playable);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->name, "a2");
    played = navigator.Next(playable);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->name, "a0") << "wraps past the last, unplayable entry";
    played = navigator.Previous(playable);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->name, "a2");
    // Back returns to the channel that played, never to one passed over.
    played = navigator.Back();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->name, "a0");
}

TEST(ZapOverUnplayable, ListWithNothingElseToPlayStaysOnTheChannel)
{
    ChannelNavigator navigator;
    navigator.Choose(List({"a0", "gone"}), 0);
    const ChannelRef* played = navigator.Next([](const ChannelRef& c) { return c.name != "gone"; });
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->name, "a0");
    navigator.Choose(List({"gone"}), 0);
    EXPECT_EQ(navigator.Next([](const ChannelRef& c) { return c.name != "gone"; }), nullptr);
}

} // namespace
