/*
 * Checks that the main window takes the player's opening bound from a preference stored in the
 * user library. The fixture points XDG_DATA_HOME at a temporary folder, so
 * UserLibrary::DefaultPath lies inside it, and Store writes the preference there before Start. One
 * test times the bound against a server that sends no data; the other expects the default when
 * nothing is stored.
 */
#include "library/PlayerPreferences.h"
#include "library/UserLibrary.h"
#include "support/Eventually.h"
#include "support/MainWindowFixture.h"
#include "support/MisbehavingServer.h"
#include "support/QtPrinters.h"
#include "support/TestMedia.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// The main window reads the opening bound from the user library at start.
class OpeningBoundPreferenceTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(dataHome.isValid());
        // qputenv changes the whole process, so the previous value is kept for TearDown.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }
    void Store(const QString& seconds)
    {
        UserLibrary library;
        ASSERT_TRUE(library.Open(UserLibrary::DefaultPath())) << library.ErrorMessage().toStdString();
        ASSERT_TRUE(library.SetPreference(playerpreferences::kOpeningBoundName, seconds));
    }
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
};

TEST_F(OpeningBoundPreferenceTest, AStoredBoundDecidesWhenASilentServerIsUnavailable)
{
    const QString media = testmedia::Folder();
    if (media.isEmpty())
        GTEST_SKIP() << "ffmpeg could not make the test video";
    MisbehavingServer server(media + "/pattern.ts", 8.0);
    ASSERT_TRUE(server.Start());
    // The preference has to be stored before Start for the window to read it.
    Store("3");
    Start();
    ASSERT_TRUE(window->Initialise());
    EXPECT_EQ(window->Player().OpeningBound(), 3000);

    QElapsedTimer clock;
    clock.start();
    window->PlayChannel(Channel{"Silent", server.Url("silent"), streamaddress::Origin::Outside});
    ASSERT_EVENTUALLY_EQ(window->Player().get_playState(), PlayState::Ready, 10000);
    // A bound of 3000 ms must pass before Ready; the lower limit leaves 100 ms for timer slack,
    // and the upper limit stays below the 15 s default.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_LT(clock.elapsed(), 8000) << "the default of 15 s would still wait";
    EXPECT_EQ(window->Player().LastError(), "no data");
    window->Player().stop();
    server.Stop();
}

TEST_F(OpeningBoundPreferenceTest, WithoutAStoredBoundTheDefaultHolds)
{
    Start();
    ASSERT_TRUE(window->Initialise());
    EXPECT_EQ(window->Player().OpeningBound(), playerpreferences::kDefaultOpeningBoundSeconds * 1000);
}

} // namespace
