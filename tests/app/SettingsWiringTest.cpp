/*
 * Checks that the main window applies a settings file at start and writes the run's changes back
 * when it closes. Each case either prepares the config folder with WriteSettings or leaves it
 * empty for a first start. It then starts the window, acts on it, calls Destroy and reads the
 * saved file with ReadSettings. The cases cover a language chosen by the locale or the file, an
 * unknown or failing pack, closing while a modal dialog is open, and a program process ended by
 * SIGTERM.
 */
#include "support/Eventually.h"
#include "app/CommandIds.h"
#include "player/VideoWidget.h"
#include "support/MainWindowFixture.h"
#include "support/ProgramProcess.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QElapsedTimer>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <csignal>

namespace {

// Position, size, volume and language differ from the first-start values checked below, so
// matching them shows the file was applied.
const char* const PreparedSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<Settings>
    <Version ID="2.5"/>
    <Language ID="Deutsch"/>
    <WindowPosition Left="100" Top="120" Width="600" Height="400"/>
    <ChannelPosition Left="20" Top="30" Width="220" Height="480"/>
    <SoundVolume ID="40"/>
    <SoundMute ID="1"/>
    <OriginalSize ID="1"/>
    <AlwaysOnTop ID="1"/>
    <HideMenu ID="1"/>
    <HideControl ID="0"/>
</Settings>
)";

using SettingsWiringTest = MainWindowFixture;

TEST_F(SettingsWiringTest, APreparedFolderIsAppliedAndTheRunsChangesAreSaved)
{
    WriteSettings(PreparedSettings);
    Start();
    CLumivaneDlg& w = *window;
    EXPECT_EQ(w.LanguagePack().name, "Deutsch");
    EXPECT_EQ(w.pos(), QPoint(100, 120));
    EXPECT_EQ(w.frameGeometry().size(), QSize(600, 400));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.MenuPanel()->isVisible());
    EXPECT_TRUE(w.PlayPanel()->isVisible());
    EXPECT_EQ(w.PlayPanel()->volume, 40);
    EXPECT_TRUE(w.PlayPanel()->muted);
    // Mute wins over the volume of 40: the engine runs at 0.0 while the strip keeps 40.
    ASSERT_EVENTUALLY_EQ(w.Player().EngineVolume(), 0.0, 2000);
    ASSERT_EVENTUALLY(w.Player().EngineUnscaled(), 2000);
    EXPECT_TRUE(boxes.empty());

    // What the run changes reaches the file when the window closes.
    w.OnCommand(cmd::ID_HIDE_MENU);
    // Both commands toggle a setting, so HideMenu goes from 1 to 0 and OriginalSize from 1 to 0 in
    // the saved file.
    w.OnCommand(cmd::ID_STRETCH);
    // One wheel notch (angle delta 120) raises the volume by 5, from 40 to the 45 checked in the
    // file.
    QWheelEvent up(QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &up);
    w.move(140, 150);
    // Destroy closes and saves: the moved position 140,150 is written together with the unchanged
    // 600x400 size.
    window->Destroy();
    const QString saved = ReadSettings();
    EXPECT_TRUE(saved.contains(R"(<Language ID="Deutsch"/>)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"(<WindowPosition Left="140" Top="150" Width="600" Height="400"/>)"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"(<SoundVolume ID="45"/>)"));
    EXPECT_TRUE(saved.contains(R"(<HideMenu ID="0"/>)"));
    EXPECT_TRUE(saved.contains(R"(<OriginalSize ID="0"/>)"));
    EXPECT_TRUE(saved.contains(R"(<SoundMute ID="1"/>)"));
}

// Sets the locale the program reads for this scope.
class LocaleForTest {
public:
    // saved is a member, so it is built from the current default locale before this body replaces
    // that default; the destructor puts it back.
    explicit LocaleForTest(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleForTest() { QLocale::setDefault(saved); }

private:
    QLocale saved;
};

TEST_F(SettingsWiringTest, AFirstStartWritesTheDefaults)
{
    // An English locale and no file give the English pack and the first-start position and size.
    LocaleForTest english(QLocale(QLocale::English, QLocale::UnitedStates));
    Start();
    EXPECT_EQ(window->pos(), QPoint(298, 161));
    EXPECT_EQ(window->LanguagePack().name, "English");
    window->Destroy();
    const QString saved = ReadSettings();
    EXPECT_TRUE(saved.contains(R"(<WindowPosition Left="298" Top="161" Width="550" Height="471"/>)"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"(<SoundVolume ID="100"/>)"));
}

TEST_F(SettingsWiringTest, AnUnknownPackFallsBackToEnglishAndTheFileSaysSo)
{
    WriteSettings(R"(<?xml version="1.0"?><Settings><Version ID="2.5"/><Language ID="Klingon"/></Settings>)");
    Start();
    EXPECT_EQ(window->LanguagePack().name, "English");
    // The menu text comes from the English pack, so the fallback reaches the menus too.
    EXPECT_EQ(window->Menus().Find(window->Menus().Main(0), cmd::ID_SHOW_CHANNELS)->text(), "Channel &list");
    window->Destroy();
    EXPECT_TRUE(ReadSettings().contains(R"(<Language ID="English"/>)"));
}

TEST_F(SettingsWiringTest, APackThatFailsWhileRunningKeepsThePreviousTexts)
{
    Start();
    window->Settings().language = "Missing";
    // The reload fails on a missing pack. The English texts and the second menu's six actions
    // stay, no message box appears, and the file still names English.
    window->ReloadLanguage();
    EXPECT_EQ(window->LanguagePack().name, "English");
    ASSERT_NE(window->Menus().Main(1), nullptr);
    EXPECT_EQ(window->Menus().Main(1)->actions().size(), 6);
    EXPECT_TRUE(boxes.empty());
    window->Destroy();
    EXPECT_TRUE(ReadSettings().contains(R"(<Language ID="English"/>)"));
}

TEST_F(SettingsWiringTest, ClosingFromOutsideEndsTheRunWhileADialogIsOpen)
{
    Start();
    bool dialogOnTop = false;
    // The outer timer fires once exec's loop runs. It arms the inner timer and then opens the
    // About dialog, whose modal loop is running when the inner timer fires 100 ms later and closes
    // the window from outside.
    QTimer::singleShot(0, window.get(), [&] {
        QTimer::singleShot(100, window.get(), [&] {
            QWidget* modal = QApplication::activeModalWidget();
            dialogOnTop = modal && modal != window.get();
            window->CloseFromOutside();
        });
        window->OnCommand(cmd::ID_ABOUT);
    });
    // Should the window's run not end, hide everything after a while so the
    // test fails instead of hanging.
    QTimer::singleShot(5000, window.get(), [] {
        // Safety net at 5 s: hides each modal widget so exec can return. The elapsed time under
        // 4000 ms shows the close ended the run, not this net.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
    });
    QElapsedTimer clock;
    clock.start();
    window->exec();
    EXPECT_TRUE(dialogOnTop);
    EXPECT_LT(clock.elapsed(), 4000);
    window->Destroy();
    EXPECT_TRUE(ReadSettings().contains("<WindowPosition"));
}

// The program stopped by a signal saves like a normal close.
TEST_F(SettingsWiringTest, TerminationSavesTheSettings)
{
    // The older layout names the language with name= and stores the volume as VolumeSound id=.
    WriteSettings(R"(<?xml version="1.0"?><Settings><Language name="Italiano"/><VolumeSound id="33"/></Settings>)");
    QProcess program;
    ASSERT_TRUE(programprocess::Start(program, config.path()));
    ::kill(pid_t(program.processId()), SIGTERM);
    // SIGTERM must lead to a normal end with code 0 after the save.
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    // The older layout read at start is written back in the current one.
    const QString saved = ReadSettings();
    EXPECT_TRUE(saved.contains(R"(<Version ID="2.5"/>)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"(<Language ID="Italiano"/>)"));
    EXPECT_TRUE(saved.contains(R"(<SoundVolume ID="33"/>)"));
    EXPECT_FALSE(saved.contains("VolumeSound"));
}

} // namespace

namespace {

class FirstStartLanguageWiring : public MainWindowFixture {};

TEST_F(FirstStartLanguageWiring, AFirstStartSpeaksTheLocalesLanguageAndASavedChoiceWins)
{
    // An Austrian German locale selects the Deutsch pack, and that choice is written to the file.
    LocaleForTest german(QLocale(QLocale::German, QLocale::Austria));
    Start();
    EXPECT_EQ(window->LanguagePack().name, "Deutsch");
    window->Destroy();
    EXPECT_TRUE(ReadSettings().contains(R"(<Language ID="Deutsch"/>)")) << ReadSettings().toStdString();
    // The window is released before a second Start in the same config folder.
    window.reset();

    // The file names a pack now: a later start keeps it whatever the locale.
    WriteSettings(R"(<?xml version="1.0"?><Settings><Version ID="2.5"/><Language ID="Français"/></Settings>)");
    // The saved Français wins over the German locale still in force.
    Start();
    EXPECT_EQ(window->LanguagePack().name, "Français");
}

} // namespace
