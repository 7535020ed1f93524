/*
 * Checks how the main window copes with files it cannot read or write, using the main-window
 * fixture's configuration folder and recorded message boxes. An unreadable settings file is moved
 * aside and reported once, and a missing one is passed over in silence. A configuration folder
 * that is a file makes failed saves be reported once per file. A junk language pack names its file
 * in the start-up box, and the last test runs a copy of the program and ends it with SIGTERM while
 * that pack is in place.
 */
#include "browser/CChannelDlg.h"
#include "gui/Modal.h"
#include "platform/Folders.h"
#include "support/MainWindowFixture.h"
#include "support/ProgramProcess.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <csignal>

namespace {

using FileProblems = MainWindowFixture;

// The HideMenu element is never closed and the Settings root has no end tag, so the file is not
// well-formed XML.
const char* const brokenGerman = R"(<?xml version="1.0"?>
<Settings><Version ID="2.5"/><Language ID="Deutsch"/><SoundVolume ID="37"/><HideMenu ID="1">
)";

// A German user's file with one unclosed tag survives the run, and the user
// hears once where it went.
TEST_F(FileProblems, UnreadableSettingsAreKeptAsideAndTheUserIsToldOnce)
{
    WriteSettings(brokenGerman);
    Start();
    // Defaults take the unreadable file's place: English instead of German, and volume 100 instead
    // of 37.
    EXPECT_EQ(window->LanguagePack().name, "English");
    EXPECT_EQ(window->Settings().soundVolume, 100);
    // Exactly one copy is kept aside, named Settings.xml.unreadable- followed by a suffix.
    const QStringList aside = QDir(DataFolder()).entryList({"Settings.xml.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Your settings could not be read. The file was kept as " + DataFolder() + aside[0]
                                 + ", and the program starts with the default settings.");
    EXPECT_EQ(boxes[0].icon, messagebox::Icon::Warning);

    window->Destroy();
    // The defaults are saved over the broken file on exit, while the copy kept aside keeps the
    // original bytes.
    EXPECT_TRUE(ReadSettings().contains(R"(<SoundVolume ID="100"/>)"));
    QFile kept(DataFolder() + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(brokenGerman));
    // Exit adds no box.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FileProblems, AMissingSettingsFileIsSilent)
{
    Start();
    window->Destroy();
    EXPECT_TRUE(boxes.empty());
    // No file was moved aside.
    EXPECT_TRUE(QDir(DataFolder()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
}

// The configuration folder is a file: nothing can be saved, and the user is
// told once per file instead of losing every change in silence.
TEST_F(FileProblems, FailedSavesAreReportedOncePerFileAndTheListStays)
{
    // A plain file where the configuration folder should be makes every save fail.
    QFile blocker(config.path() + "/Orvantix");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Start();
    // Start-up itself reports nothing.
    ASSERT_TRUE(boxes.empty());

    CChannelDlg& browser = window->ChannelBrowser();
    modal::SetDialogHook([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("IDC_CHANNEL_NAME")->setText("Typed in");
        dialog.findChild<QLineEdit*>("IDC_STREAM_URL")->setText("http://127.0.0.1:9/live");
        dialog.accept();
        return dialog.result();
    });
    // Two additions make two failed favourite saves, but the favourites file gets only one box.
    browser.OnCommand(CChannelDlg::ID_FAVORITE_NEW);
    browser.OnCommand(CChannelDlg::ID_FAVORITE_NEW);
    EXPECT_EQ(window->Favorites().favoriteNames, QStringList({"Typed in", "Typed in"}));
    window->Destroy();

    const QString folder = config.path() + "/Orvantix/";
    // Exactly two boxes after exit: one for the favourites file from the additions and one for the
    // settings file from Destroy. The text after the colon is the system's error for a path that
    // goes through a file.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not save your favourites to " + folder + "Favorites.xml: Not a directory");
    EXPECT_EQ(boxes[1].text, "Could not save your settings to " + folder + "Settings.xml: Not a directory");
    EXPECT_EQ(boxes[1].caption, "Orvantix");
    EXPECT_EQ(boxes[1].icon, messagebox::Icon::Error);
    // The list in memory keeps both entries.
    EXPECT_EQ(window->Favorites().Size(), 2);
}

// A program folder of its own whose English pack is junk.
class JunkPack : public FileProblems {
protected:
    void SetUp() override
    {
        FileProblems::SetUp();
        // The pack's XML stops after its opening tags.
        program.Write("Languages/English/Main.xml", "<Language Version=\"2.5\"><MainMenu>");
    }
    void TearDown() override
    {
        FileProblems::TearDown();
        // Runs after the base teardown, so the window is gone before the program folder is reset.
        folders::SetProgramFolderForTesting(QString());
    }
    QString PackFile() const { return program.Path() + "Languages/English/Main.xml"; }

    ScratchFolder program;
};

TEST_F(JunkPack, TheStartUpMessageNamesThePacksFile)
{
    // Set before the window is built, so its language pack comes from the junk folder.
    folders::SetProgramFolderForTesting(program.Path());
    window = std::make_unique<CLumivaneDlg>();
    ASSERT_TRUE(window->Initialise());
    ASSERT_FALSE(boxes.empty());
    // Every box shown, not just the first, must carry this text.
    for (const messagebox::Shown& box : boxes)
        EXPECT_EQ(box.text, "An invalid argument was encountered.\n\nThe language pack " + PackFile()
                                + " could not be read.");
}

// A termination request while the start-up box is open ends the program the
// normal way: the box closes, no other opens, the settings are saved.
TEST_F(JunkPack, ATerminationRequestDuringAStartUpBoxEndsTheProgram)
{
    // The copy sits in the scratch folder, next to the junk Languages folder.
    const QString copy = program.Path() + "orvantix";
    ASSERT_TRUE(QFile::copy(programprocess::Path(), copy));
    QProcess running;
    ASSERT_TRUE(programprocess::Start(running, config.path(), copy)) << running.readAllStandardError().toStdString();
    ::kill(pid_t(running.processId()), SIGTERM);
    const bool ended = running.waitForFinished(10000);
    if (!ended) {
        running.kill();
        running.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "still running after the termination request";
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    // The settings are written on the way out.
    EXPECT_TRUE(ReadSettings().contains(R"(<Language ID="English"/>)")) << ReadSettings().toStdString();
}

} // namespace
