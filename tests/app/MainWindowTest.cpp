/*
 * Tests the main window inside the test process and the built program as a separate process.
 * MainWindowTest gives each test its own settings folder through XDG_CONFIG_HOME and passes every
 * message box to a hook that appends it to boxes, so a test can require no box or exactly one. Its
 * TearDown clears the hook, the compositor override and the forced player failure, so none of them
 * carries into the next test. ProgramTest starts the program over its own settings folder with
 * programprocess::Start and kills it if a test leaves it running. The tests cover the strip
 * layout, keys, engine start after show, signals, a second instance, and start without an engine
 * library or a display.
 */
#include "app/CLumivaneDlg.h"
#include "player/VideoWidget.h"
#include "gui/Compositor.h"
#include "gui/MessageBox.h"
#include "support/CurrentFolder.h"
#include "support/Eventually.h"
#include "support/ProgramProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test when the temporary folder could not be made, before XDG_CONFIG_HOME is
        // pointed at it.
        ASSERT_TRUE(config.isValid());
        // Settings files then land under this test's folder, which is where
        // AWindowNeverInitialisedSavesNothing looks for Settings.xml and Favorites.xml.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown); });
    }
    void TearDown() override
    {
        // Each reset here matches a switch a test may have turned on; without them a forced
        // compositor answer or player failure would change later tests.
        messagebox::SetHook(nullptr);
        compositor::SetOverride(std::nullopt);
        PlayerSession::SetCreateFailureForTesting(false);
    }

    QTemporaryDir config;
    std::vector<messagebox::Shown> boxes;
};

// Non-composited at 500 x 400: menu 20, video 295, status 16 and play strip 69 add up to 400.
// Composited at 401 the strip is 64 high, so it starts at 401 - 64 = 337.
TEST_F(MainWindowTest, LaysTheStripsOutAroundTheVideo)
{
    compositor::SetOverride(false);
    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    window.show();
    window.resize(500, 400);
    EXPECT_EQ(window.windowTitle(), "Orvantix");
    EXPECT_EQ(window.MenuPanel()->geometry(), QRect(0, 0, 500, 20));
    EXPECT_EQ(window.PlayPanel()->geometry(), QRect(0, 331, 500, 69));
    EXPECT_EQ(window.VideoView()->geometry(), QRect(0, 20, 500, 295));
    EXPECT_EQ(window.StatusLine()->geometry(), QRect(0, 315, 500, 16));

    // The compositor's answer is taken at each size change.
    compositor::SetOverride(true);
    // The height changes by one pixel because the compositor's answer is read on a size change;
    // resizing to the same size would not change the layout.
    window.resize(500, 401);
    EXPECT_EQ(window.PlayPanel()->geometry(), QRect(0, 337, 500, 64));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, EnterAsksForFullScreenAndEscapeDoesNothing)
{
    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Return);
    // Return on the window enters full screen; the same key reported by the video view is what
    // leaves it.
    EXPECT_TRUE(window.Player().get_fullScreen());
    // Enter reported by the video in full screen brings it back.
    QTest::keyClick(window.VideoView(), Qt::Key_Return);
    EXPECT_FALSE(window.Player().get_fullScreen());
    // Once full screen ends, the video view must be a child of the window again.
    EXPECT_EQ(window.VideoView()->parentWidget(), &window);
}

TEST_F(MainWindowTest, APlayerThatCannotStartShowsTheErrorAndEndsTheRun)
{
    // Makes the next player creation fail; TearDown switches this off again.
    PlayerSession::SetCreateFailureForTesting(true);
    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    // Initialise alone must not show the error, because the engine only starts after show.
    EXPECT_TRUE(boxes.empty());
    // The engine starts once the window is on screen.
    window.show();
    ASSERT_EVENTUALLY(!boxes.empty(), 5000);
    EXPECT_TRUE(window.EngineFailed());
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot open WMP control. Please contact us by e-mail support@orvantix.example.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].icon, messagebox::Icon::Error);
    EXPECT_FALSE(window.IsInitialised());
    // Calling Destroy a second time after a failed start must do nothing harmful.
    window.Destroy();
    window.Destroy();
}

TEST_F(MainWindowTest, AWindowNeverInitialisedSavesNothing)
{
    // The current folder is moved into an empty temporary folder, so any file the window writes
    // there would show up in the check below.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    {
        CurrentFolder inWork(work.path());
        CLumivaneDlg window;
        // One window ends through Destroy and the other through its destructor alone; neither may
        // write anything.
        window.Destroy();
    }
    {
        CurrentFolder inWork(work.path());
        CLumivaneDlg window; // destroyed without Destroy()
    }
    // On failure the message lists the names of the stray files.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(config.path() + "/Orvantix/Settings.xml"));
    EXPECT_FALSE(QFileInfo::exists(config.path() + "/Orvantix/Favorites.xml"));
}

// The real program, started as a user would start it.
class ProgramTest : public ::testing::Test {
protected:
    void Start()
    {
        ASSERT_TRUE(config.isValid());
        // On failure the program's standard error is added to the message.
        ASSERT_TRUE(programprocess::Start(program, config.path())) << program.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        // Only a process still running is killed, and the wait keeps it from outliving the test.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QTemporaryDir config;
    QProcess program;
};

TEST_F(ProgramTest, TerminationClosesTheWindowAndEndsWithCodeZero)
{
    // Both signals are sent to fresh runs of the same QProcess, each of which must end normally
    // with code 0.
    for (int signo : {SIGTERM, SIGINT}) {
        Start();
        ::kill(pid_t(program.processId()), signo);
        ASSERT_TRUE(program.waitForFinished(10000)) << "still running after signal " << signo;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

TEST_F(ProgramTest, TwoInstancesRunSideBySide)
{
    Start();
    QProcess second;
    // The second instance shares the first one's settings folder and must start even though the
    // first is still running.
    ASSERT_TRUE(programprocess::Start(second, config.path()));
    ::kill(pid_t(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    // Ending the second instance must leave the first running.
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(MainWindowTest, TheEngineStartsOnceTheWindowIsOnScreenWithTheSavedVolume)
{
    CLumivaneDlg window;
    ASSERT_TRUE(window.Initialise());
    // The volume is set after Initialise but before show, so the engine must read it when it
    // starts, not when the window is initialised.
    window.Settings().soundVolume = 37;
    EXPECT_FALSE(window.EngineStarted());
    window.show();
    ASSERT_EVENTUALLY(window.EngineStarted(), 5000);
    ASSERT_EVENTUALLY_EQ(window.Player().EngineVolume(), 37.0, 5000);
    EXPECT_TRUE(boxes.empty());
    window.Destroy();
}

// A start where the engine's library cannot be used: the player error is
// shown and the program ends with code 1 once the box is closed (here by a
// termination request, the box being modal).
TEST_F(ProgramTest, WithoutAUsableEngineLibraryItShowsThePlayerErrorAndEndsWithCodeOne)
{
    const struct {
        const char* what;
        QString library;
        QString logged;
    } cases[] = {
        {"no such file", "/nonexistent/libmpv.so.2", "cannot open shared object file"},
        {"not the engine", "libz.so.1", "has no function mpv_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env;
        // Points the program at a missing file in one case and at an existing library without the
        // engine's functions in the other.
        env.insert("ORVANTIX_ENGINE_LIBRARY", c.library);
        // Turns on the debug message category so the text of each shown box is written to standard
        // error, which is the only way to read it from outside the process.
        env.insert("QT_LOGGING_RULES", "orvantix.messages.debug=true");
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(programprocess::Start(program, config.path(), programprocess::Path(), env));
        ::kill(pid_t(program.processId()), SIGTERM);
        // SIGTERM closes the modal box; the run must then end normally with code 1, not be killed.
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(err.contains("shown: Error | Cannot open WMP control. Please contact us by e-mail "
                                 "support@orvantix.example."))
            << err.toStdString();
        EXPECT_TRUE(err.contains("the playback engine's library could not be loaded")) << err.toStdString();
        // Each case must also log its own loader reason.
        EXPECT_TRUE(err.contains(c.logged)) << err.toStdString();
        // Nothing of the run is saved.
        EXPECT_FALSE(QFileInfo::exists(config.path() + "/Orvantix/Settings.xml"));
    }
}

TEST(ProgramStart, WithoutADisplayItSaysSoInOneLine)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With all three variables gone Qt has no platform to open.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    program.setProcessEnvironment(env);
    program.start(programprocess::Path(), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    EXPECT_TRUE(err.startsWith("orvantix: no display available")) << err.toStdString();
    // The message must be a single line once trimmed.
    EXPECT_EQ(err.count('\n'), 0);
}

} // namespace
