/*
 * Tests recording played channels. PlaybackMemory stores the recent list, the last channel and the
 * resume setting in the library database, and RecentList is the in-memory list the window keeps.
 * LibraryWorker writes plays from its own thread. A parameterised table checks that the stored
 * list, the in-memory list and a list rebuilt from storage keep the same order and limit of ten.
 * Other tests check that entries outlive their playlist, that clearing keeps the last channel,
 * that channels without an address are refused, and that a worker closed while blocked on a
 * database lock still writes every queued play in order.
 */
#include "library/LibraryWorker.h"
#include "library/PlaybackMemory.h"
#include "library/UserLibrary.h"
#include "support/ScratchFolder.h"

#include <QStringList>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

ChannelRef Played(const QString& name)
{
    ChannelRef c;
    c.source = ChannelSource::Catalogue;
    // The id is the name's length, so A, B and C share id 1. Expectations that keep all three show
    // that entries are not told apart by id alone.
    c.id = name.size();
    c.name = name;
    c.address = "http://127.0.0.1/" + name.toLower();
    return c;
}

QStringList Names(const std::vector<ChannelRef>& channels)
{
    QStringList names;
    for (const ChannelRef& c : channels)
        names << c.name;
    return names;
}

struct RecentCase {
    const char* label;
    QStringList plays;
    QStringList expected; // newest first
};

// Lets gtest print a case by its label.
void PrintTo(const RecentCase& c, std::ostream* os) { *os << c.label; }

QStringList Numbered(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("C%1").arg(i);
    return names;
}

class RecentTable : public ::testing::TestWithParam<RecentCase> {
protected:
    ScratchFolder scratch;
};

// The window's copy and the stored list follow the same rules.
TEST_P(RecentTable, KeepsTheNewestTenOnceEach)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
    PlaybackMemory memory(library.Database());
    RecentList list;
    for (const QString& name : GetParam().plays) {
        ASSERT_TRUE(memory.RecordPlayed(Played(name)));
        ASSERT_TRUE(list.Played(Played(name)));
    }
    EXPECT_EQ(Names(memory.Recent()), GetParam().expected);
    EXPECT_EQ(Names(list.Items()), GetParam().expected);
    // A list rebuilt from the stored entries must come out in the same order.
    EXPECT_EQ(Names(RecentList(memory.Recent()).Items()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Plays, RecentTable,
    ::testing::Values(RecentCase{"none", {}, {}},
                      RecentCase{"newest first", {"A", "B", "C"}, {"C", "B", "A"}},
                      RecentCase{"played again moves to the front", {"A", "B", "C", "A"}, {"A", "C", "B"}},
                      RecentCase{"the same twice", {"A", "A"}, {"A"}},
                      RecentCase{"ten are kept", Numbered(10),
                                 {"C10", "C9", "C8", "C7", "C6", "C5", "C4", "C3", "C2", "C1"}},
                      RecentCase{"the oldest go", Numbered(12),
                                 {"C12", "C11", "C10", "C9", "C8", "C7", "C6", "C5", "C4", "C3"}},
                      RecentCase{"an old one played again stays", Numbered(12) << "C3",
                                 {"C3", "C12", "C11", "C10", "C9", "C8", "C7", "C6", "C5", "C4"}}));

class PlaybackMemoryTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    QString path = scratch.Path() + "Library.db";
};

TEST_F(PlaybackMemoryTest, AnEntryPlaysAfterItsPlaylistIsGone)
{
    ChannelRef channel;
    {
        UserLibrary library;
        ASSERT_TRUE(library.Open(path));
        const qint64 id = library.AddPlaylist("Provider", "http://lists.example/p.m3u");
        channel.source = ChannelSource::Playlist;
        channel.playlistId = id;
        channel.id = 77;
        channel.name = "Sport 1";
        channel.address = "http://127.0.0.1/sport1.m3u8";
        channel.userAgent = "Agent/2";
        channel.referrer = "http://ref.example/";
        channel.origin = "http://origin.example";
        PlaybackMemory memory(library.Database());
        // Every field, headers included, is stored with the play, so the entry can be rebuilt
        // after the playlist is removed and the library is reopened below.
        ASSERT_TRUE(memory.RecordPlayed(channel));
        ASSERT_TRUE(library.RemovePlaylist(id));
    }
    UserLibrary again;
    ASSERT_TRUE(again.Open(path));
    PlaybackMemory memory(again.Database());
    ASSERT_EQ(memory.Recent().size(), 1u);
    EXPECT_EQ(memory.Recent()[0], channel);
    EXPECT_EQ(memory.LastChannel(), channel);
}

TEST_F(PlaybackMemoryTest, ClearingRecentKeepsTheLastChannelAndTheResumeChoice)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    PlaybackMemory memory(library.Database());
    // A fresh library has resume off and no last channel.
    EXPECT_FALSE(memory.ResumeLastChannel()) << "off on a first start";
    EXPECT_FALSE(memory.LastChannel().has_value());
    ASSERT_TRUE(memory.SetResumeLastChannel(true));
    ASSERT_TRUE(memory.RecordPlayed(Played("A")));
    ASSERT_TRUE(memory.RecordPlayed(Played("B")));
    ASSERT_TRUE(memory.ClearRecent());
    EXPECT_TRUE(memory.Recent().empty());
    // Clearing empties the recent list only. The last channel and the resume choice remain.
    EXPECT_EQ(memory.LastChannel()->name, "B");
    EXPECT_TRUE(memory.ResumeLastChannel());
    ASSERT_TRUE(memory.SetResumeLastChannel(false));
    EXPECT_FALSE(memory.ResumeLastChannel());
}

TEST_F(PlaybackMemoryTest, AChannelWithoutAnAddressIsNotRemembered)
{
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    PlaybackMemory memory(library.Database());
    ChannelRef unresolved = Played("A");
    unresolved.address.clear();
    // Both the stored list and the window's list refuse it, and both stay empty.
    EXPECT_FALSE(memory.RecordPlayed(unresolved));
    RecentList list;
    EXPECT_FALSE(list.Played(unresolved));
    EXPECT_TRUE(memory.Recent().empty());
    EXPECT_TRUE(list.Items().empty());
}

// The window is closed while the worker still waits for the library (an
// import holds its write lock): every play given before is written all the
// same, in order.
TEST_F(PlaybackMemoryTest, AWorkerClosedWhileBusyWritesEveryPlayGivenToIt)
{
    {
        // Creates the database first, so the importer thread and the worker open an existing file.
        UserLibrary created;
        ASSERT_TRUE(created.Open(path));
    }
    std::promise<void> locked;
    std::thread importer([&] {
        UserLibrary library;
        library.Open(path);
        // Takes the write lock and holds it for 300 ms. The promise lets the test continue only
        // once the lock is held.
        library.Database().Execute("BEGIN IMMEDIATE;");
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        library.Database().Execute("COMMIT;");
    });
    locked.get_future().wait();
    {
        LibraryWorker worker(path);
        worker.RecordPlayed(Played("A"));
        // The first write now waits for the lock; the next ones queue behind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        worker.RecordPlayed(Played("B"));
        worker.RecordPlayed(Played("C"));
    }
    importer.join();
    UserLibrary library;
    ASSERT_TRUE(library.Open(path));
    // The newest play comes first, so C, B, A shows the writes ran in the order given.
    EXPECT_EQ(Names(PlaybackMemory(library.Database()).Recent()), QStringList({"C", "B", "A"}));
}

} // namespace
