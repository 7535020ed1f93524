#include "catalogue/CDBase.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/StreamAddress.h"

#include "player/PlayerSession.h"
#include "support/Eventually.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <set>

namespace {

// Plays `address` with the player's own session, without any window, until
// it plays; true when it got there without a failure.
bool PlaysOffline(PlayerSession& session, const QString& address, QString& problem)
{
    QSignalSpy failures(&session, &PlayerSession::failed);
    session.OpenUrl(address);
    QDeadlineTimer deadline(20000);
    while (session.get_playState() != PlayState::Playing && failures.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    const bool playing = session.get_playState() == PlayState::Playing;
    if (!failures.isEmpty())
        problem = failures.first().first().toString();
    else if (!playing)
        problem = QStringLiteral("did not start within 20 s");
    session.stop();
    return playing;
}

} // namespace

TEST(DemoCatalogue, EveryTestChannelPlaysWithoutNetwork)
{
    CDBase base;
    ASSERT_TRUE(base.Open(QStringLiteral(ORVANTIX_PROGRAM_DIR "/Main2.db"))) << "the build lays out Main2.db";

    std::set<int> ids;
    QSet<QString> genres;
    for (const char* genre : cataloguekeys::kGenres) {
        base.FillByGenre(QString::fromLatin1(genre), [&](int id, const QString& name) {
            EXPECT_TRUE(name.startsWith(QStringLiteral("Test — "))) << name.toStdString();
            ids.insert(id);
            genres.insert(QString::fromLatin1(genre));
        });
    }
    EXPECT_GE(genres.size(), 8);
    ASSERT_FALSE(ids.empty());

    // The catalogue stores only the built-in names, every one in their order;
    // the player draws each with its filter graph.
    QStringList stored;
    for (int id : ids)
        stored << base.GetUrl(id);
    EXPECT_EQ(stored, streamaddress::DemoNames());
    PlayerSession session;
    ASSERT_TRUE(session.Create());
    for (const QString& name : stored) {
        ASSERT_FALSE(streamaddress::DemoEngineAddress(name).isEmpty()) << name.toStdString();
        QString problem;
        EXPECT_TRUE(PlaysOffline(session, name, problem)) << name.toStdString() << ": " << problem.toStdString();
    }
}
