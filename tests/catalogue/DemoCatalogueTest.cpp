/*
 * Opens the Main2.db that the build places beside the program and collects every channel listed
 * under each genre key. It checks that the stored addresses are exactly the built-in demo names,
 * and that the filter graph for each one plays through mpv without network. PlaysOffline drives a
 * bare mpv handle with null outputs and a five-frame limit, reading events until playback ends.
 */
#include "catalogue/CDBase.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/StreamAddress.h"

#include <gtest/gtest.h>

#include <QSet>
#include <set>
#include <mpv/client.h>

namespace {

// Plays `address` with no video or audio output until a few frames have been
// decoded; true when the stream opened and ran to that end.
bool PlaysOffline(const QString& address, QString& problem)
{
    mpv_handle* mpv = mpv_create();
    if (!mpv) {
        problem = QStringLiteral("no player");
        return false;
    }
    // Null video and audio outputs let it run headless, and the five-frame limit ends playback
    // early; only an end reported as EOF counts as success.
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "frames", "5");
    mpv_set_option_string(mpv, "terminal", "no");
    bool loaded = false;
    bool ended = false;
    if (mpv_initialize(mpv) >= 0) {
        const QByteArray utf8 = address.toUtf8();
        const char* command[] = {"loadfile", utf8.constData(), nullptr};
        mpv_command(mpv, command);
        // waited counts only idle one-second waits, so the loop gives up after about 20 seconds
        // with no events; other events do not use up the budget.
        for (int waited = 0; waited < 20 && !ended;) {
            mpv_event* event = mpv_wait_event(mpv, 1.0);
            if (event->event_id == MPV_EVENT_NONE)
                ++waited;
            else if (event->event_id == MPV_EVENT_FILE_LOADED)
                loaded = true;
            else if (event->event_id == MPV_EVENT_END_FILE) {
                const auto* end = static_cast<mpv_event_end_file*>(event->data);
                // An end for any other reason stops the wait and records mpv's error text.
                ended = end->reason == MPV_END_FILE_REASON_EOF;
                if (!ended) {
                    problem = QString::fromUtf8(mpv_error_string(end->error));
                    break;
                }
            }
        }
    }
    mpv_terminate_destroy(mpv);
    // A stream that never loaded gets a general message, unless mpv already gave a reason.
    if (!loaded && problem.isEmpty())
        problem = QStringLiteral("did not open");
    return loaded && ended;
}

} // namespace

TEST(DemoCatalogue, EveryTestChannelPlaysWithoutNetwork)
{
    CDBase base;
    ASSERT_TRUE(base.Open(QStringLiteral(ORVANTIX_PROGRAM_DIR "/Main2.db"))) << "the build lays out Main2.db";

    std::set<int> ids;
    QSet<QString> genres;
    for (const char* genre : cataloguekeys::kGenres) {
        // The std::set keeps ids ascending, so the stored list below follows id order; the name
        // prefix marks every row as a test channel.
        base.FillByGenre(QString::fromLatin1(genre), [&](int id, const QString& name) {
            EXPECT_TRUE(name.startsWith(QStringLiteral("Test — "))) << name.toStdString();
            ids.insert(id);
            genres.insert(QString::fromLatin1(genre));
        });
    }
    // At least eight genres must hold a channel.
    EXPECT_GE(genres.size(), 8);
    ASSERT_FALSE(ids.empty());

    // The catalogue stores only the built-in names, every one in their order;
    // the player draws each with its filter graph.
    QStringList stored;
    for (int id : ids)
        stored << base.GetUrl(id);
    EXPECT_EQ(stored, streamaddress::DemoNames());
    for (const QString& name : stored) {
        const QString graph = streamaddress::DemoEngineAddress(name);
        ASSERT_FALSE(graph.isEmpty()) << name.toStdString();
        QString problem;
        EXPECT_TRUE(PlaysOffline(graph, problem)) << name.toStdString() << ": " << problem.toStdString();
    }
}
