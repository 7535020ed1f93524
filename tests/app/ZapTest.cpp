/*
 * Drives the real main window through channel zapping, the Recent menu and the resume choice, and
 * runs the built program to check resuming at start. The Zapping fixture points the configuration
 * and data folders at temporary folders and writes a catalogue of four channels served locally. It
 * starts the window, then finds and double-clicks catalogue rows, sends keys and side-button
 * presses, and waits for the status line and a first video frame. ResumeProgram starts the program
 * as a separate process, reads its log from standard error, and stops it with terminate between
 * runs. Between runs it writes the resume choice straight into the library file.
 */
#include "app/CLumivaneDlg.h"
#include "app/CommandIds.h"
#include "catalogue/CatalogueWriter.h"
#include "gui/MessageBox.h"
#include "library/PlaybackMemory.h"
#include "library/UserLibrary.h"
#include "player/VideoWidget.h"
#include "support/CurrentFolder.h"
#include "support/Eventually.h"
#include "support/ProgramProcess.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/ServedMedia.h"
#include "support/TestMedia.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The real main window over a catalogue whose News group holds three
// channels served from 127.0.0.1 (each its own address), with its own
// configuration and library folders.
class Zapping : public ::testing::Test {
protected:
    // The environment is set before any window exists, so every window the test starts uses the
    // temporary folders.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid() && dataHome.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Kept so that TearDown can put the data folder variable back.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        // Every message box text is collected in boxes; the tests expect it to stay empty.
        messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown.text); });
        // Without the served test video nothing can play, so the test is skipped rather than
        // failed.
        if (!server.Start())
            GTEST_SKIP() << "ffmpeg could not make the test video";
        // Three channels share the News group and one is in Music, so zapping inside News cycles
        // through exactly A, B and C.
        const std::vector<ChannelEntry> channels = {
            {"News A", Address("a"), "News", "USA", 1},
            {"News B", Address("b"), "News", "USA", 2},
            {"News C", Address("c"), "News", "USA", 3},
            {"Music M", Address("m"), "Music", "USA", 4},
        };
        QString error;
        // The catalogue must exist before the window is created in Start.
        ASSERT_TRUE(CatalogueWriter::Write(catalogueFolder.Path() + "Main2.db", channels, &error));
        // Held until TearDown and released only after the window is gone.
        inCatalogueFolder = std::make_unique<CurrentFolder>(catalogueFolder.Path());
    }
    // The window is destroyed first, while the catalogue folder and the message box hook are still
    // in place.
    void TearDown() override
    {
        if (window)
            window->Destroy();
        window.reset();
        inCatalogueFolder.reset();
        messagebox::SetHook(nullptr);
        qputenv("XDG_DATA_HOME", previousDataHome);
        if (server)
            server->Stop();
    }

    // The channels differ only in the query. For example, Address("b") is the server's URL for
    // "pattern.ts?channel=b".
    QString Address(const char* channel) const { return server->Url(QStringLiteral("pattern.ts?channel=") + channel); }

    // Initialise must succeed before the window is shown. Activation follows so that key clicks
    // reach it.
    void Start()
    {
        window = std::make_unique<CLumivaneDlg>();
        ASSERT_TRUE(window->Initialise());
        window->show();
        ActivateMainWindow();
    }
    // Shortcuts only reach the active window; the browser takes the focus
    // when a channel is chosen in it.
    void ActivateMainWindow()
    {
        window->activateWindow();
        // Fails the test if the window does not become active within 2 seconds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
    }

    // Looks among the top-level rows for the group by its text, expands it, then returns the child
    // with the given name. It returns an invalid index if the group or the name is missing.
    // Expanding the group is a side effect the later double-click relies on, since only expanded
    // rows have a visual rect.
    QModelIndex CatalogueChannel(const QString& group, const QString& name)
    {
        QTreeView* tree = window->ChannelBrowser().Tree();
        const QAbstractItemModel* model = tree->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex top = model->index(i, 0);
            if (top.data().toString() != group)
                continue;
            tree->expand(top);
            for (int j = 0; j < model->rowCount(top); ++j) {
                if (model->index(j, 0, top).data().toString() == name)
                    return model->index(j, 0, top);
            }
        }
        return QModelIndex();
    }
    // The row is scrolled into view first so that visualRect gives a point inside the viewport. A
    // single click selects it before the double click.
    void DoubleClick(const QModelIndex& item)
    {
        QTreeView* tree = window->ChannelBrowser().Tree();
        tree->scrollTo(item);
        const QPoint at = tree->visualRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    // After `act`, the channel's name is on the status line, its address went
    // to the engine, and the engine's first frame of it was shown.
    void ExpectZapTo(const std::function<void()>& act, const QString& name, const char* channel)
    {
        // The spy is made before act runs, so a first frame shown during act is not missed.
        QSignalSpy firstFrames(window->VideoView(), &VideoWidget::frameShown);
        act();
        // The address is checked right after act, so the window must have switched the current
        // channel by the time act returns.
        EXPECT_EQ(window->CurrentChannel().address, Address(channel)) << name.toStdString();
        // The status line and the frame come later, so both are waited for: up to 20 and 10
        // seconds.
        ASSERT_EVENTUALLY_EQ(window->StatusLine()->Text(), name, 20000);
        // Only a frameShown emission whose first argument is true counts as the first frame.
        const auto sawFirst = [&] {
            for (const QList<QVariant>& shown : firstFrames) {
                if (shown.value(0).toBool())
                    return true;
            }
            return false;
        };
        ASSERT_EVENTUALLY(sawFirst(), 10000) << name.toStdString();
        const QImage& frame = window->VideoView()->Frame();
        ASSERT_FALSE(frame.isNull());
        // Samples the frame at a quarter of its width and half its height. On a 640 x 480 frame
        // that is pixel (160, 240), which must be near the test pattern's left colour.
        EXPECT_TRUE(testmedia::Near(frame.pixelColor(frame.width() / 4, frame.height() / 2), testmedia::LeftColour()));
    }
    void Key(Qt::Key key)
    {
        // Sent to the main window, which only receives it while active.
        QTest::keyClick(window.get(), key);
    }
    // Only a press is sent, at (10, 10) in the video widget, with the button also given as the
    // held buttons. The test expects the press alone to zap.
    void SideButton(Qt::MouseButton button)
    {
        VideoWidget* video = window->VideoView();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), video->mapToGlobal(QPointF(10, 10)), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(video, &press);
    }
    QStringList RecentNames() const
    {
        QStringList names;
        for (const ChannelRef& c : window->Recent().Items())
            names << c.name;
        return names;
    }
    QStringList RecentMenuTexts() const
    {
        QStringList texts;
        // Separators appear as "-" so that a whole menu can be compared as one list.
        for (QAction* action : window->Menus().Recent()->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        return texts;
    }

    QTemporaryDir config;
    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    std::vector<QString> boxes;
    ServedMedia server;
    ScratchFolder catalogueFolder;
    std::unique_ptr<CurrentFolder> inCatalogueFolder;
    // Declared last so that, if TearDown has not run, the window is destroyed before the folders
    // and the server it uses.
    std::unique_ptr<CLumivaneDlg> window;
};

TEST_F(Zapping, KeysAndSideButtonsZapThroughTheGroupAndBackspaceToggles)
{
    Start();
    const QModelIndex b = CatalogueChannel("News", "News B");
    ASSERT_TRUE(b.isValid());
    // The zap list is now the News group, and B is its second entry.
    ExpectZapTo([&] { DoubleClick(b); }, "News B", "b");
    // Needed again because the double-click moved the focus into the browser.
    ActivateMainWindow();
    ExpectZapTo([&] { Key(Qt::Key_PageDown); }, "News C", "c");
    // News holds A, B and C, so PageDown from C wraps to A, and PageUp from A goes back to C.
    ExpectZapTo([&] { Key(Qt::Key_PageDown); }, "News A", "a");   // wraps at the end
    ExpectZapTo([&] { Key(Qt::Key_PageUp); }, "News C", "c");     // and at the start
    ExpectZapTo([&] { Key(Qt::Key_MediaPrevious); }, "News B", "b");
    ExpectZapTo([&] { Key(Qt::Key_MediaNext); }, "News C", "c");
    ExpectZapTo([&] { SideButton(Qt::ForwardButton); }, "News A", "a");
    ExpectZapTo([&] { SideButton(Qt::BackButton); }, "News C", "c");
    // Back goes to the channel before, and pressed again returns.
    ExpectZapTo([&] { Key(Qt::Key_Backspace); }, "News A", "a");
    ExpectZapTo([&] { Key(Qt::Key_Backspace); }, "News C", "c");
    // The current channel came from a list, so zapping stays possible.
    EXPECT_TRUE(window->CanZap());

    // The full-screen video, a window of its own, reports the same keys.
    window->Player().put_fullScreen(true);
    ASSERT_TRUE(window->VideoView()->IsFullScreen());
    ExpectZapTo([&] { QTest::keyClick(window->VideoView(), Qt::Key_PageDown); }, "News A", "a");
    ExpectZapTo([&] { QTest::keyClick(window->VideoView(), Qt::Key_Backspace); }, "News C", "c");
    window->Player().put_fullScreen(false);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Zapping, TheZapListFollowsWhereTheChannelWasChosen)
{
    Start();
    CChannelDlg& browser = window->ChannelBrowser();
    // Favourites: Music M, then News C.
    for (const auto& [group, name] : {std::pair("Music", "Music M"), std::pair("News", "News C")}) {
        const QModelIndex item = CatalogueChannel(group, name);
        ASSERT_TRUE(item.isValid());
        browser.Tree()->setCurrentIndex(item);
        browser.OnCommand(CChannelDlg::ID_ADD_TO_FAVORITES);
    }
    // Chosen from the catalogue, the zap list is the News group, and PageDown from C goes to A.
    ExpectZapTo([&] { DoubleClick(CatalogueChannel("News", "News C")); }, "News C", "c");
    ActivateMainWindow();
    ExpectZapTo([&] { Key(Qt::Key_PageDown); }, "News A", "a");

    browser.Tabs()->setCurrentIndex(CChannelDlg::TabFavorites);
    // Row 1 is News C.
    browser.List()->setCurrentRow(1);
    ExpectZapTo([&] { browser.OnCommand(CChannelDlg::ID_PLAY_SELECTED); }, "News C", "c");
    ActivateMainWindow();
    // Now in the favourites: two channels, whatever the catalogue group holds.
    ExpectZapTo([&] { Key(Qt::Key_PageDown); }, "Music M", "m");
    ExpectZapTo([&] { Key(Qt::Key_PageDown); }, "News C", "c");

    // A channel outside any list (the command line, the Recent menu) has
    // nothing to zap to.
    ExpectZapTo([&] { window->PlayChannel(Channel{"Given", Address("a"), streamaddress::Origin::Outside}); },
                "Given", "a");
    EXPECT_FALSE(window->CanZap());
    // Any new play state change after this point would mean PageDown opened a stream.
    QSignalSpy opened(&window->Player(), &PlayerSession::playStateChanged);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(opened.count(), 0) << "not opened again";
    EXPECT_EQ(window->CurrentChannel().name, "Given");
    // Backspace still returns to the channel played before, even when no zap list is set.
    ExpectZapTo([&] { Key(Qt::Key_Backspace); }, "News C", "c");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Zapping, RecentListsTheLastTenNewestFirstAndClearEmptiesIt)
{
    Start();
    // An empty list shows only the "(none)" entry, the separator and Clear. Clear is disabled.
    EXPECT_EQ(RecentMenuTexts(), QStringList({"(none)", "-", "&Clear recent"}));
    EXPECT_FALSE(window->Menus().Recent()->actions().last()->isEnabled());
    // Each channel gets its own address through &n=, so twelve different channels are recorded.
    for (int i = 1; i <= 12; ++i)
        window->PlayChannel(Channel{QString("Ch %1").arg(i), Address("a") + QString("&n=%1").arg(i),
                                    streamaddress::Origin::Outside});
    // Played again: moves to the top, never listed twice. An ampersand in a
    // name is shown as one.
    window->PlayChannel(Channel{"Ch 5", Address("a") + "&n=5", streamaddress::Origin::Outside});
    // After twelve plays the list is Ch 12 down to Ch 3. Playing Ch 5 again moves it to the top,
    // giving Ch 5, Ch 12 … Ch 6, Ch 4, Ch 3. R&D then goes on top and pushes out Ch 3, leaving the
    // ten expected.
    window->PlayChannel(Channel{"R&D", Address("a") + "&n=rd", streamaddress::Origin::Outside});
    const QStringList expected = {"R&D", "Ch 5", "Ch 12", "Ch 11", "Ch 10", "Ch 9", "Ch 8", "Ch 7", "Ch 6", "Ch 4"};
    EXPECT_EQ(RecentNames(), expected);
    QStringList menu = RecentMenuTexts();
    // There are 12 menu items: ten channels, the separator and Clear.
    ASSERT_EQ(menu.size(), 12);
    // The ampersand is doubled in the action text, so Qt shows one ampersand and does not take it
    // as a mnemonic.
    EXPECT_EQ(menu[0], "R&&D");
    EXPECT_EQ(menu.mid(1, 9), expected.mid(1));
    EXPECT_EQ(menu.mid(10), QStringList({"-", "&Clear recent"}));

    // The Recent submenu is the last item of the Channels menu.
    EXPECT_EQ(window->Menus().Main(0)->actions().last()->menu(), window->Menus().Recent());

    // Chosen from the menu, an entry plays and moves to the top.
    window->OnCommand(window->Menus().Recent()->actions()[3]->data().toInt());
    EXPECT_EQ(window->CurrentChannel().name, "Ch 11");
    EXPECT_EQ(RecentNames().first(), "Ch 11");

    // Kept in the library: the next run lists the same.
    const QStringList before = RecentNames();
    window->Destroy();
    window.reset();
    // A new window over the same data folder must read the same list back from the library.
    Start();
    EXPECT_EQ(RecentNames(), before);
    window->OnCommand(cmd::ID_CLEAR_RECENT);
    // After Clear the menu is back to its empty form, and after a restart the library holds no
    // entries either.
    EXPECT_EQ(RecentMenuTexts(), QStringList({"(none)", "-", "&Clear recent"}));
    window->Destroy();
    window.reset();
    Start();
    EXPECT_TRUE(RecentNames().isEmpty());
}

TEST_F(Zapping, TheResumeChoiceIsOffAtFirstAndKeptInTheLibrary)
{
    Start();
    MenuSet& menus = window->Menus();
    // The resume choice is looked up in main menu 2 by its command id.
    QAction* resume = menus.Find(menus.Main(2), cmd::ID_RESUME_LAST_CHANNEL);
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->text(), "Start with the &last channel");
    EXPECT_TRUE(resume->isCheckable());
    EXPECT_FALSE(resume->isChecked());
    // One command toggles it on, and the check mark follows it.
    window->OnCommand(cmd::ID_RESUME_LAST_CHANNEL);
    EXPECT_TRUE(resume->isChecked());
    window->Destroy();
    window.reset();

    // Started again over the same library, the choice is still on.
    Start();
    EXPECT_TRUE(window->ResumesLastChannel());
    EXPECT_TRUE(window->Menus().Find(window->Menus().Main(2), cmd::ID_RESUME_LAST_CHANNEL)->isChecked());
    // The check mark survives a language change.
    window->Settings().language = "Deutsch";
    // The menus are looked up again after the language reload rather than reusing the earlier
    // action.
    window->ReloadLanguage();
    EXPECT_TRUE(window->Menus().Find(window->Menus().Main(2), cmd::ID_RESUME_LAST_CHANNEL)->isChecked());
    // Nothing played yet: nothing to resume, and nothing starts.
    window->ResumeLastChannel();
    EXPECT_TRUE(window->CurrentChannel().address.isEmpty());
}

// The real program, stopped with SIGTERM and started again.
class ResumeProgram : public ::testing::Test {
protected:
    // The server must be running before the program starts so that channel addresses can be given
    // to it.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid() && dataHome.isValid());
        if (!server.Start())
            GTEST_SKIP() << "no test media (ffmpeg missing)";
    }
    void TearDown() override
    {
        // A program still running after a failed step is killed so that it does not outlive the
        // test.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    void Start(const QStringList& arguments = {})
    {
        // The log is emptied on each start so that Log only covers the current run.
        log.clear();
        QProcessEnvironment env;
        // Enables the player's debug category so that play state lines appear on standard error,
        // where Log reads them.
        env.insert("QT_LOGGING_RULES", "orvantix.player.debug=true");
        env.insert("XDG_DATA_HOME", dataHome.path());
        // On failure, the program's standard error is shown with the assertion.
        ASSERT_TRUE(programprocess::Start(program, config.path(), programprocess::Path(), env, arguments))
            << program.readAllStandardError().toStdString();
    }
    void Terminate()
    {
        // Sends the terminate request and then expects a clean exit with code 0 within 10 seconds.
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);
    }
    QString Log()
    {
        // Reading standard error drains it, so the text is added to log and each call sees the
        // whole run so far.
        log += QString::fromLocal8Bit(program.readAllStandardError());
        return log;
    }
    // Writes the choice straight into the program's library file, so it must be called while the
    // program is not running.
    void SetResume(bool on)
    {
        UserLibrary library;
        ASSERT_TRUE(library.Open(dataHome.path() + "/Orvantix/Library.db")) << library.ErrorMessage().toStdString();
        ASSERT_TRUE(PlaybackMemory(library.Database()).SetResumeLastChannel(on));
    }

    QTemporaryDir config;
    QTemporaryDir dataHome;
    ServedMedia server;
    QProcess program;
    QString log;
};

TEST_F(ResumeProgram, TheLastChannelPlaysAtStartOnlyWhenChosen)
{
    const QString address = server->Url("pattern.ts?resume");
    // The first run plays the address given on the command line, which puts it into the library as
    // the last channel.
    Start({address});
    // 3 is the Playing state.
    ASSERT_EVENTUALLY(Log().contains("play state 3"), 15000) << Log().toStdString();
    Terminate();

    // Off (as on a first start): the program starts quietly.
    Start();
    // The request count is taken before waiting, so any stream opened during the 2.5 seconds would
    // raise it.
    const int requests = server->Requests();
    QTest::qWait(2500);
    EXPECT_FALSE(Log().contains("play state 3")) << Log().toStdString();
    EXPECT_EQ(server->Requests(), requests);
    Terminate();

    // With the choice on, the next start must play the channel from the first run, and the
    // server's last request must be for its path.
    SetResume(true);
    Start();
    ASSERT_EVENTUALLY(Log().contains("play state 3"), 15000) << Log().toStdString();
    EXPECT_TRUE(server->LastRequestHead().contains("/pattern.ts?resume")) << server->LastRequestHead().toStdString();
    Terminate();
}

} // namespace
