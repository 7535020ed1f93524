#include "desktop/MprisService.h"
#include "support/BusCalls.h"
#include "support/Eventually.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// The service on a private bus, and a remote on a second connection.
class MprisServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.Start())
            GTEST_SKIP() << bus.Problem().toStdString();
        name = service.Register(bus.Connect("service"));
        ASSERT_EQ(name, MprisService::kBaseName);
        remote = bus.Connect("remote");
    }
    QVariant Get(const char* interface, const char* property)
    {
        return buscalls::Get(remote, name, interface, property);
    }
    QDBusMessage Call(const char* interface, const char* method, const QVariantList& arguments = {})
    {
        return buscalls::Call(remote, name, MprisService::kObjectPath, interface, method, arguments);
    }

    PrivateBus bus;
    MprisService service;
    QString name;
    QDBusConnection remote{QString()};
};

} // namespace

TEST_F(MprisServiceTest, PublishesWhoItIsAndWhatItCannotDo)
{
    const std::pair<const char*, QVariant> rootProperties[] = {
        {"Identity", "Orvantix"}, {"DesktopEntry", "orvantix"}, {"CanQuit", true},
        {"CanRaise", true},       {"HasTrackList", false},
    };
    for (const auto& [property, expected] : rootProperties)
        EXPECT_EQ(Get(kRoot, property), expected) << property;
    const std::pair<const char*, QVariant> playerProperties[] = {
        {"PlaybackStatus", "Stopped"}, {"CanGoNext", false}, {"CanGoPrevious", false}, {"CanSeek", false},
        {"CanControl", true},          {"CanPlay", true},    {"CanPause", true},
    };
    for (const auto& [property, expected] : playerProperties)
        EXPECT_EQ(Get(kPlayer, property), expected) << property;
    const QVariantMap nothing = buscalls::Map(Get(kPlayer, "Metadata"));
    EXPECT_EQ(nothing.value("mpris:trackid").value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    EXPECT_FALSE(nothing.contains("xesam:title"));
}

TEST_F(MprisServiceTest, MethodsBecomeRequestsAndSeekingDoesNothing)
{
    struct Method {
        const char* interface;
        const char* name;
        void (MprisService::*signal)();
    };
    const Method methods[] = {
        {kRoot, "Raise", &MprisService::raiseRequested},       {kRoot, "Quit", &MprisService::quitRequested},
        {kPlayer, "Play", &MprisService::playRequested},       {kPlayer, "Pause", &MprisService::pauseRequested},
        {kPlayer, "PlayPause", &MprisService::playPauseRequested}, {kPlayer, "Stop", &MprisService::stopRequested},
    };
    for (const Method& m : methods) {
        QSignalSpy spy(&service, m.signal);
        EXPECT_EQ(Call(m.interface, m.name).type(), QDBusMessage::ReplyMessage) << m.name;
        EXPECT_EQ(spy.count(), 1) << m.name;
    }
    QSignalSpy anything(&service, &MprisService::playRequested);
    for (const char* method : {"Next", "Previous"})
        EXPECT_EQ(Call(kPlayer, method).type(), QDBusMessage::ReplyMessage) << method;
    EXPECT_EQ(Call(kPlayer, "Seek", {qlonglong(5000000)}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call(kPlayer, "SetPosition", {QVariant::fromValue(QDBusObjectPath("/x")), qlonglong(0)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(Get(kPlayer, "Position").toLongLong(), 0);
    EXPECT_EQ(anything.count(), 0);
}

TEST_F(MprisServiceTest, StateTrackAndVolumeAreAnnouncedOnceEach)
{
    PropertiesRecorder recorder(remote, name, MprisService::kObjectPath);
    service.SetPlayState(PlayState::Transitioning);
    service.SetPlayState(PlayState::Buffering);   // still "Playing": no news
    service.SetPlayState(PlayState::Paused);
    service.SetPlayState(PlayState::MediaEnded);
    service.SetVolume(40);
    service.SetVolume(40);
    service.SetTrack("News 24", "http://127.0.0.1/live.ts");
    ASSERT_EVENTUALLY(recorder.Changes().size() >= 5, 5000);
    EXPECT_EQ(recorder.ValuesOf("PlaybackStatus"), QVariantList({"Playing", "Paused", "Stopped"}));
    EXPECT_EQ(recorder.ValuesOf("Volume"), QVariantList({0.4}));
    ASSERT_EQ(recorder.ValuesOf("Metadata").size(), 1);
    const QVariantMap track = buscalls::Map(recorder.ValuesOf("Metadata").first());
    EXPECT_EQ(track.value("xesam:title").toString(), "News 24");
    EXPECT_EQ(track.value("xesam:url").toString(), "http://127.0.0.1/live.ts");
    EXPECT_EQ(Get(kPlayer, "Volume").toDouble(), 0.4);
    EXPECT_EQ(Get(kPlayer, "PlaybackStatus").toString(), "Stopped");
}

TEST_F(MprisServiceTest, AnAddressWithCredentialsIsNotPublished)
{
    service.SetTrack("Private", "http://user:secret@127.0.0.1/live.ts");
    const QVariantMap track = buscalls::Map(Get(kPlayer, "Metadata"));
    EXPECT_EQ(track.value("xesam:title").toString(), "Private");
    EXPECT_FALSE(track.contains("xesam:url"));
    EXPECT_FALSE(track.value("mpris:trackid").value<QDBusObjectPath>().path().isEmpty());
}

TEST_F(MprisServiceTest, VolumeFromARemoteIsHeldToTheStripsRange)
{
    QSignalSpy requested(&service, &MprisService::volumeRequested);
    for (double volume : {0.25, 1.7, -0.5, 0.333})
        EXPECT_EQ(buscalls::Set(remote, name, kPlayer, "Volume", volume).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(requested.count(), 4);
    QList<int> values;
    for (const QList<QVariant>& args : requested)
        values << args.first().toInt();
    EXPECT_EQ(values, QList<int>({25, 100, 0, 33}));
}

TEST_F(MprisServiceTest, ASecondPlayerTakesAnInstanceName)
{
    MprisService second;
    EXPECT_EQ(second.Register(bus.Connect("second")),
              QString("%1.instance%2").arg(MprisService::kBaseName).arg(QCoreApplication::applicationPid()));
}

// Next and Previous zap only while the window has a list to zap in; the
// remote hears when that changes.
TEST_F(MprisServiceTest, NextAndPreviousZapWhileThereIsAListToZapIn)
{
    PropertiesRecorder recorder(remote, name, MprisService::kObjectPath);
    QSignalSpy next(&service, &MprisService::nextRequested);
    QSignalSpy previous(&service, &MprisService::previousRequested);
    service.SetCanZap(true);
    service.SetCanZap(true);
    for (const char* property : {"CanGoNext", "CanGoPrevious"})
        EXPECT_EQ(Get(kPlayer, property), QVariant(true)) << property;
    EXPECT_EQ(Call(kPlayer, "Next").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call(kPlayer, "Previous").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Call(kPlayer, "Previous").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 2);

    service.SetCanZap(false);
    EXPECT_EQ(Call(kPlayer, "Next").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(Get(kPlayer, "CanGoNext"), QVariant(false));
    ASSERT_EVENTUALLY(recorder.ValuesOf("CanGoNext").size() == 2, 5000);
    EXPECT_EQ(recorder.ValuesOf("CanGoNext"), QVariantList({true, false}));
    EXPECT_EQ(recorder.ValuesOf("CanGoPrevious"), QVariantList({true, false}));
}
