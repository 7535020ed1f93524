/*
 * Measures whether the main window stays responsive while a large XMLTV guide is imported during
 * playback, then checks what the window shows once the guide is in. WriteGuide builds the guide
 * file from one known channel plus filler channels. The fixture sets up temporary configuration
 * and data homes, a one-channel catalogue and a media server. The test times a 10 ms timer while
 * the guide service imports the file, then checks the status line tooltip for the current and next
 * programme and the programme list opened with Ctrl+G.
 */
#include "app/CLumivaneDlg.h"
#include "app/CommandIds.h"
#include "browser/GuideService.h"
#include "browser/ProgrammeWindow.h"
#include "catalogue/CatalogueWriter.h"
#include "gui/MessageBox.h"
#include "library/GuideFormat.h"
#include "support/CurrentFolder.h"
#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/ServedMedia.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Formats seconds since the epoch in UTC as 14 digits, year down to second, followed by " +0000".
QByteArray XmltvTime(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1() + " +0000";
}

// A guide of about `megabytes` MB: the channel "Pattern" with a programme
// running now and one after it, and enough other channels over a
// week to make up the size.
qint64 WriteGuide(const QString& path, qint64 now, int megabytes)
{
    QFile out(path);
    // Returning 0 tells the caller the file could not be made, which fails its size check.
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    // The first block holds the document head and the Pattern channel: one programme from half an
    // hour before now to half an hour after, and the next one lasting until an hour after now.
    QByteArray block = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                       "<channel id=\"pattern.example\"><display-name>Pattern</display-name></channel>\n"
                       "<programme channel=\"pattern.example\" start=\"" + XmltvTime(now - 1800) + "\" stop=\""
                     + XmltvTime(now + 1800) + "\"><title>Bars and Tone</title></programme>\n"
                       "<programme channel=\"pattern.example\" start=\"" + XmltvTime(now + 1800) + "\" stop=\""
                     + XmltvTime(now + 3600) + "\"><title>Test Card</title></programme>\n";
    const QByteArray description(300, 'd');
    qint64 written = 0;
    // Whole filler channels are written until the byte count reaches megabytes MiB, for example
    // 52428800 bytes for 50, so the file ends up to one channel block larger than that.
    for (int channel = 0; written < megabytes * 1024LL * 1024; ++channel) {
        const QByteArray id = "filler" + QByteArray::number(channel) + ".example";
        block += "<channel id=\"" + id + "\"><display-name>Filler " + QByteArray::number(channel)
               + "</display-name></channel>\n";
        // Half-hour slots from a day before now to six days after: 7 × 86400 / 1800 = 336
        // programmes per filler channel, each with a 300-byte description.
        for (qint64 t = now - 86400; t < now + 6 * 86400; t += 1800) {
            block += "<programme channel=\"" + id + "\" start=\"" + XmltvTime(t) + "\" stop=\"" + XmltvTime(t + 1800)
                   + "\"><title>Show " + QByteArray::number(t % 977) + "</title><desc>" + description
                   + "</desc></programme>\n";
        }
        // The block is written and cleared after each channel, so memory holds one channel's worth
        // at a time.
        written += out.write(block);
        block.clear();
    }
    out.write("</tv>\n");
    return out.size();
}

// The real main window playing a stream from 127.0.0.1, a catalogue
// channel "Pattern" and a user library of its own.
class GuideWhilePlaying : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Saved so TearDown can restore it.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown.text); });
        if (!server.Start())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        QString error;
        ASSERT_TRUE(CatalogueWriter::Write(scratch.Path() + "Main2.db",
                                           {{"Pattern", server->Url("pattern.ts"), "News", "USA", 1}}, &error));
        inScratch = std::make_unique<CurrentFolder>(scratch.Path());
    }
    void TearDown() override
    {
        // Destroy runs before the pointer is freed, and the window goes before the folder, the
        // hook and the server.
        if (window)
            window->Destroy();
        window.reset();
        inScratch.reset();
        messagebox::SetHook(nullptr);
        if (server)
            server->Stop();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    QTemporaryDir config;
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    ScratchFolder scratch;
    std::unique_ptr<CurrentFolder> inScratch;
    ServedMedia server;
    std::unique_ptr<CLumivaneDlg> window;
    std::vector<QString> boxes;
};

// A guide of 50 MB is read while a stream plays: the window keeps
// answering (its timers run late by less than 50 ms), and once the guide
// is in, the status line's tooltip tells what runs now and next while the
// line itself still names the channel; Ctrl+G lists the channel's programmes.
TEST_F(GuideWhilePlaying, ABigGuideIsReadWithoutStallingTheWindow)
{
    // Rounded down to a whole minute, so 3725 becomes 3720 and programme times have no seconds.
    const qint64 now = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    const QString guideFile = scratch.Path() + "big.xml";
    ASSERT_GE(WriteGuide(guideFile, now, 50), 50LL * 1024 * 1024);

    window = std::make_unique<CLumivaneDlg>();
    ASSERT_TRUE(window->Initialise());
    window->show();
    window->activateWindow();
    // The window must be active for the Ctrl+G key click at the end to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
    // Plays the channel directly, not through the browser.
    window->PlayChannel(Channel{"Pattern", server->Url("pattern.ts"), streamaddress::Origin::Outside});
    ASSERT_EVENTUALLY(window->Player().get_playState() == PlayState::Playing, 20000);
    EXPECT_EQ(window->StatusLine()->Text(), "Pattern");
    EXPECT_EQ(window->StatusLine()->toolTip(), "") << "no guide yet";

    GuideService* guides = window->ChannelBrowser().Guides();
    ASSERT_NE(guides, nullptr);
    // The longest wait between two ticks of a 10 ms timer while the guide
    // is downloaded, parsed and written.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Each tick records the time since the previous tick; the first gap counts from
    // sinceTick.start below.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    bool finished = false;
    // Bound to ticker as its context, so the connection ends when ticker is destroyed.
    QObject::connect(&guides->Refresher(), &GuideRefresh::finished, &ticker,
                     [&](qint64, const GuideRefreshOutcome& outcome) {
                         finished = true;
                         EXPECT_EQ(outcome.result, GuideRefreshOutcome::Result::Imported)
                             << DescribeGuideFailure(outcome.summary.failure).toStdString();
                         // More than 100000 programmes needs at least 298 filler channels at 336
                         // programmes each.
                         EXPECT_GT(outcome.summary.programmes, 100000) << "the whole guide";
                     });
    sinceTick.start();
    ticker.start(10);
    guides->AddUserSource(guideFile);
    // Allows up to 200 s for the import to finish.
    ASSERT_EVENTUALLY(finished, 200000);
    ticker.stop();
    // Written to the test report as properties.
    RecordProperty("longest_gap_ms", int(longestGap));
    RecordProperty("ticks", ticks);
    // More than 50 ticks shows the timer really ran during the import.
    EXPECT_GT(ticks, 50);
    EXPECT_LT(longestGap, 50) << "the window waited " << longestGap << " ms in " << ticks << " ticks";
    EXPECT_EQ(window->Player().get_playState(), PlayState::Playing);

    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Times are shown in the system time zone, so the expected text is built with the same zone.
    ASSERT_EVENTUALLY_EQ(window->StatusLine()->toolTip(),
                         "Now: Bars and Tone (" + guideformat::TimeRange(now - 1800, now + 1800, zone)
                             + ")\nNext: Test Card (" + guideformat::TimeRange(now + 1800, now + 3600, zone) + ")",
                         5000);
    EXPECT_EQ(window->StatusLine()->Text(), "Pattern");

    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
    ProgrammeWindow* programme = window->ChannelBrowser().ProgrammeList();
    ASSERT_NE(programme, nullptr);
    EXPECT_TRUE(programme->isVisible());
    // Only the Pattern channel's two programmes are listed, and the one running now is the current
    // item.
    EXPECT_EQ(programme->VisibleTitles(), (QStringList{"Bars and Tone", "Test Card"}));
    ASSERT_NE(programme->List()->currentItem(), nullptr);
    EXPECT_EQ(programme->List()->currentItem()->text(ProgrammeWindow::TitleColumn), "Bars and Tone");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
