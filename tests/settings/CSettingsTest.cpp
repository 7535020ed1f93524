/*
 * Tests CSettings, which reads and writes Settings.xml in the folder given to SetFolder. Load
 * takes the current layout, chosen by the presence of a Version element, with ID attributes and
 * positions given as left, top, width and height, or else an older layout with other element and
 * attribute names; a field whose element is absent keeps its value. Save writes the current layout
 * through atomicfile, whose fault injection makes a write fail after a set number of bytes. A file
 * that cannot be read is moved aside, and Load removes old temporary files of interrupted saves.
 * Fields and Outline turn settings and saved bytes into strings so a failed comparison shows the
 * differing value.
 */
#include "platform/AtomicFile.h"
#include "settings/CSettings.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <functional>
#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace {

// Every persistent field in one comparable line, so a failing case shows
// exactly which value differs.
std::string Fields(const CSettings& s)
{
    // Rectangles are compared by their edges; the file stores width and height, so Left 10 with
    // Width 600 becomes right edge 610.
    const auto rect = [](const SettingsRect& r) {
        return QString("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
    };
    return QString("volume=%1 mute=%2 native=%3 top=%4 hideMenu=%5 hideControl=%6 window=%7 channel=%8 language=%9")
        .arg(s.soundVolume).arg(s.soundMute).arg(s.nativeSize).arg(s.alwaysOnTop)
        .arg(s.hideMenu).arg(s.hideControl).arg(rect(s.windowRect), rect(s.channelRect), s.language)
        .toStdString();
}

// The elements below the root with their attributes, in file order.
std::string Outline(const QByteArray& bytes)
{
    tinyxml2::XMLDocument doc;
    // An unparsable file yields a string that compares unequal instead of touching a missing root
    // element.
    if (doc.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
        return "unparsable";
    const tinyxml2::XMLElement* root = doc.RootElement();
    std::string out = root->Name();
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        out += std::string("\n") + e->Name();
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            out += std::string(" ") + a->Name() + "=" + a->Value();
    }
    return out;
}

// What a CSettings that was never loaded saves: a window at 298,161 sized 550 by 471, volume 100
// and every flag 0.
const char* const initialOutline =
    "Settings\n"
    "Version ID=2.5\n"
    "Language ID=English\n"
    "WindowPosition Left=298 Top=161 Width=550 Height=471\n"
    "ChannelPosition Left=10 Top=10 Width=209 Height=474\n"
    "SoundVolume ID=100\n"
    "SoundMute ID=0\n"
    "OriginalSize ID=0\n"
    "AlwaysOnTop ID=0\n"
    "HideMenu ID=0\n"
    "HideControl ID=0";

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { settings.SetFolder(folder.Path()); }
    // Resets fault injection with -1 even when a test fails before doing so itself, so no later
    // test inherits it.
    void TearDown() override { atomicfile::SetFailAfterBytesForTesting(-1); }

    ScratchFolder folder;
    CSettings settings;
};

// One Settings.xml and what Load should make of it; the name labels the instantiated test.
struct LoadCase {
    const char* name;
    QByteArray file; // null: no file at all
    // Load's expected return value.
    bool loads;
    std::function<void(CSettings&)> before; // state before Load
    std::function<void(CSettings&)> after;  // expected changes against `before`
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

QByteArray Doc(const char* body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n") + body + "</Settings>\n";
}

// Sets every flag to 1, so a case can show Load writing 0 over them or leaving them alone.
void AllFlagsSet(CSettings& s)
{
    s.soundMute = s.nativeSize = s.alwaysOnTop = s.hideMenu = s.hideControl = 1;
}

const QByteArray currentFull = Doc(
    "<Version ID=\"2.5\"/>\n"
    "<Language ID=\"Deutsch\"/>\n"
    "<WindowPosition Left=\"10\" Top=\"20\" Width=\"600\" Height=\"500\"/>\n"
    "<ChannelPosition Left=\"-5\" Top=\"7\" Width=\"300\" Height=\"400\"/>\n"
    "<SoundVolume ID=\"35\"/>\n<SoundMute ID=\"1\"/>\n<OriginalSize ID=\"1\"/>\n"
    "<AlwaysOnTop ID=\"1\"/>\n<HideMenu ID=\"1\"/>\n<HideControl ID=\"-3\"/>\n");

// The values currentFull should load: the channel's right edge is -5 + 300 = 295 and its bottom 7
// + 400 = 407, and HideControl -3 is taken as it is.
void CurrentFullValues(CSettings& s)
{
    s.language = "Deutsch";
    s.windowRect = {10, 20, 610, 520};
    s.channelRect = {-5, 7, 295, 407};
    s.soundVolume = 35;
    s.soundMute = s.nativeSize = s.alwaysOnTop = s.hideMenu = 1;
    s.hideControl = -3;
}

const auto nothing = [](CSettings&) {};

// Load returns false only for a missing, empty or not well-formed file; any parsed document
// returns true, even one with another root, whose contents are then ignored. Integers read like
// atoi but saturate, so " \t+42px" gives 42, "-7.9" gives -7 and 99999999999 gives INT_MAX. A Left
// or Top below -10000 drops the whole rectangle, while -10000 itself is kept; an edge not given
// keeps its value, so Width 700 alone gives right 298 + 700 = 998 and bottom 161 + 471 = 632.
const LoadCase loadCases[] = {
    {"NoFile", {}, false, nothing, nothing},
    {"EmptyFile", QByteArray(""), false, nothing, nothing},
    {"Malformed", "<Settings><Version ID=\"2.5\"/>", false, nothing, nothing},
    {"OtherRoot", "<Options><Version ID=\"2.5\"/><SoundVolume ID=\"5\"/></Options>", true, nothing, nothing},
    {"RootWithoutChildren", "<Settings/>", true, AllFlagsSet, nothing},
    {"CurrentLayout", currentFull, true, nothing, CurrentFullValues},
    {"CurrentLayoutWithBom", QByteArray("\xEF\xBB\xBF") + currentFull, true, nothing, CurrentFullValues},
    {"CurrentLayoutWithCrLf", QByteArray(currentFull).replace("\n", "\r\n"), true, nothing, CurrentFullValues},
    {"ElementOrderDoesNotMatter",
     Doc("<HideMenu ID=\"1\"/><Language ID=\"Italiano\"/><Unknown ID=\"9\"/><Version ID=\"1.0\"/>"), true, nothing,
     [](CSettings& s) { s.hideMenu = 1; s.language = "Italiano"; }},
    {"OlderLayout",
     Doc("<Language name=\"Français\"/>\n"
         "<MainWindowPos posx=\"1\" posy=\"2\" width=\"300\" height=\"200\"/>\n"
         "<ChannelWindowPos posx=\"3\" posy=\"4\" width=\"100\" height=\"150\"/>\n"
         "<VolumeSound id=\"60\"/><MuteSound id=\"1\"/><OriginalSize id=\"1\"/>"
         "<AlwaysOnTop id=\"1\"/><HideMenu id=\"0\"/><HideControl id=\"1\"/>"),
     true, nothing,
     [](CSettings& s) {
         s.language = "Français";
         // Width and height become edges: 1 + 300 = 301 and 2 + 200 = 202.
         s.windowRect = {1, 2, 301, 202};
         s.channelRect = {3, 4, 103, 154};
         s.soundVolume = 60;
         // HideMenu id="0" leaves it at the fixture's 0.
         s.soundMute = s.nativeSize = s.alwaysOnTop = s.hideControl = 1;
     }},
    // Without "Version" the current names are read as the older layout:
    // only the four shared flag elements are found, and without "id" they read 0.
    {"CurrentLayoutWithoutVersion", QByteArray(currentFull).replace("<Version ID=\"2.5\"/>", ""), true,
     AllFlagsSet,
     [](CSettings& s) { s.nativeSize = s.alwaysOnTop = s.hideMenu = s.hideControl = 0; }},
    {"LeftBelowLimitKeepsWholeRect",
     Doc("<Version/><WindowPosition Left=\"-10001\" Top=\"5\" Width=\"100\" Height=\"100\"/>"), true, nothing, nothing},
    {"TopBelowLimitKeepsWholeRect",
     Doc("<Version/><ChannelPosition Left=\"5\" Top=\"-20000\" Width=\"100\" Height=\"100\"/>"), true, nothing, nothing},
    {"LimitItselfIsAccepted",
     Doc("<Version/><WindowPosition Left=\"-10000\" Top=\"-10000\" Width=\"100\" Height=\"-4\"/>"), true, nothing,
     [](CSettings& s) { s.windowRect = {-10000, -10000, -9900, -10004}; }},
    {"OnlyWidthGiven", Doc("<Version/><WindowPosition Width=\"700\"/>"), true, nothing,
     [](CSettings& s) { s.windowRect = {298, 161, 998, 632}; }},
    {"OffScreenRectIsTaken", Doc("<Version/><WindowPosition Left=\"5000\" Top=\"3000\"/>"), true, nothing,
     [](CSettings& s) { s.windowRect = {5000, 3000, 5550, 3471}; }},
    {"VolumeNotANumber", Doc("<Version/><SoundVolume ID=\"abc\"/>"), true, nothing,
     [](CSettings& s) { s.soundVolume = 0; }},
    {"VolumeNotClamped", Doc("<Version/><SoundVolume ID=\"150\"/>"), true, nothing,
     [](CSettings& s) { s.soundVolume = 150; }},
    {"IntegerReadLikeAtoi", Doc("<Version/><SoundVolume ID=\" \t+42px\"/><HideMenu ID=\"-7.9\"/>"), true, nothing,
     [](CSettings& s) { s.soundVolume = 42; s.hideMenu = -7; }},
    {"IntegerOverflowSaturates",
     Doc("<Version/><SoundVolume ID=\"99999999999\"/><SoundMute ID=\"-99999999999\"/>"), true, nothing,
     [](CSettings& s) { s.soundVolume = INT_MAX; s.soundMute = INT_MIN; }},
    // A huge left plus a huge width stays a huge rectangle instead of
    // wrapping round to a negative right edge.
    {"HugeRectDoesNotWrapAround",
     Doc("<Version/><WindowPosition Left=\"2000000000\" Top=\"-5\" Width=\"2000000000\" Height=\"-2147483648\"/>"),
     true, nothing, [](CSettings& s) { s.windowRect = {2000000000, -5, INT_MAX, INT_MIN}; }},
    {"ValueElementWithoutIdReadsZero", Doc("<Version/><SoundMute/><HideControl ID=\"\"/>"), true, AllFlagsSet,
     [](CSettings& s) { s.soundMute = 0; s.hideControl = 0; }},
    {"AbsentElementKeepsValue", Doc("<Version/>"), true, AllFlagsSet, nothing},
    {"LanguageWithoutIdKeepsValue", Doc("<Version/><Language name=\"Deutsch\"/>"), true, nothing, nothing},
    {"RepeatedElementFirstCounts",
     Doc("<Version/><Language ID=\"Deutsch\"/><Language ID=\"Italiano\"/><SoundVolume ID=\"1\"/><SoundVolume ID=\"2\"/>"),
     true, nothing, [](CSettings& s) { s.language = "Deutsch"; s.soundVolume = 1; }},
    {"NonAsciiLanguage", Doc("<Version/><Language ID=\"Русский\"/>"), true, nothing,
     [](CSettings& s) { s.language = QString::fromUtf8("Русский"); }},
};

class SettingsLoad : public SettingsFile, public ::testing::WithParamInterface<LoadCase> {};

} // namespace

TEST_P(SettingsLoad, ReadsTheFileAsExpected)
{
    const LoadCase& c = GetParam();
    if (!c.file.isNull())
        folder.Write("Settings.xml", c.file);
    // The same starting state goes to the settings that load and to the expected ones; only the
    // expected ones then get the case's changes.
    c.before(settings);
    CSettings expected;
    expected.SetFolder(folder.Path());
    c.before(expected);
    c.after(expected);

    EXPECT_EQ(settings.Load(), c.loads);
    EXPECT_EQ(Fields(settings), Fields(expected));
    // The file's Language, Deutsch in several cases, must not change defaultLanguage.
    EXPECT_EQ(settings.defaultLanguage, "English");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoad, ::testing::ValuesIn(loadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, FirstSaveWritesTheCurrentLayoutWithInitialValues)
{
    ASSERT_TRUE(settings.Save());
    const QByteArray bytes = folder.Read("Settings.xml");
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.toStdString();
    // Saved with LF line ends only.
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_EQ(Outline(bytes), initialOutline);
}

TEST_F(SettingsFile, SaveThenLoadRestoresEveryField)
{
    CurrentFullValues(settings);
    // Ampersand, quotes and angle brackets must be escaped on save and restored on load; a volume
    // of 0 must survive too.
    settings.language = QString::fromUtf8("Español & \"Ñ\" <x>");
    settings.soundVolume = 0;
    ASSERT_TRUE(settings.Save());

    CSettings reloaded;
    reloaded.SetFolder(folder.Path());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(Fields(reloaded), Fields(settings));
    EXPECT_EQ(reloaded.defaultLanguage, "English");
}

TEST_F(SettingsFile, OlderLayoutIsRewrittenInTheCurrentLayout)
{
    // An older-layout file; one Load and one Save must leave no older element or lowercase
    // attribute in it.
    folder.Write("Settings.xml", Doc("<Language name=\"Deutsch\"/><VolumeSound id=\"20\"/><MuteSound id=\"1\"/>"
                                     "<MainWindowPos posx=\"0\" posy=\"0\" width=\"400\" height=\"300\"/>"));
    ASSERT_TRUE(settings.Load());
    ASSERT_TRUE(settings.Save());
    const std::string outline = Outline(folder.Read("Settings.xml"));
    for (const char* old : {"MainWindowPos", "ChannelWindowPos", "VolumeSound", "MuteSound", "name=", "id="})
        EXPECT_EQ(outline.find(old), std::string::npos) << old;
    EXPECT_NE(outline.find("Language ID=Deutsch"), std::string::npos);
    EXPECT_NE(outline.find("SoundVolume ID=20"), std::string::npos);
    // Width and height are written back from the edges: right 400 and bottom 300 from a 0,0
    // origin.
    EXPECT_NE(outline.find("WindowPosition Left=0 Top=0 Width=400 Height=300"), std::string::npos);
}

TEST_F(SettingsFile, FailedSaveLeavesThePreviousFileIntact)
{
    settings.soundVolume = 42;
    ASSERT_TRUE(settings.Save());
    const QByteArray before = folder.Read("Settings.xml");

    settings.soundVolume = 7;
    // The write stops after 20 bytes and is reported as a full disk through the reason string.
    atomicfile::SetFailAfterBytesForTesting(20);
    QString reason;
    EXPECT_FALSE(settings.Save(&reason));
    EXPECT_EQ(reason, "No space left on device");
    atomicfile::SetFailAfterBytesForTesting(-1);

    // The earlier file is untouched and its temporary is gone, so only Settings.xml remains.
    EXPECT_EQ(folder.Read("Settings.xml"), before);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"Settings.xml"});
}

TEST_F(SettingsFile, SaveIntoMissingFolderFails)
{
    // Save does not create a missing folder.
    settings.SetFolder(folder.Path() + "missing/");
    EXPECT_FALSE(settings.Save());
    EXPECT_FALSE(QDir(folder.Path() + "missing").exists());
}

namespace {

// A file the program cannot read is the user's, not the program's to
// overwrite: it is kept aside and the run starts from the defaults.
struct UnreadableCase {
    // Names the instantiated test.
    const char* label;
    // Written to Settings.xml before Load; an empty array still creates an empty file.
    QByteArray file; // null: no file
    // Applied with chmod after writing; 0000 makes the file unreadable to ordinary users.
    mode_t mode;
    // Whether Load must move the file to a Settings.xml.unreadable-* name; a missing or empty file
    // is not.
    bool keptAside;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.label; }

const QByteArray germanWithUnclosedTag = Doc("<Version ID=\"2.5\"/><Language ID=\"Deutsch\"/><SoundVolume ID=\"37\">");

const UnreadableCase unreadableCases[] = {
    {"UnclosedTag", germanWithUnclosedTag, 0644, true},
    {"NotXmlAtAll", "volume=37", 0644, true},
    {"NotReadable", Doc("<Version ID=\"2.5\"/><Language ID=\"Deutsch\"/><SoundVolume ID=\"37\"/>"), 0000, true},
    {"Missing", {}, 0644, false},
    {"Empty", "", 0644, false},
};

class SettingsUnreadable : public SettingsFile, public ::testing::WithParamInterface<UnreadableCase> {};

} // namespace

TEST_P(SettingsUnreadable, IsKeptAsideAndTheRunStartsFromTheDefaults)
{
    const UnreadableCase& c = GetParam();
    // The super-user can still read a mode 000 file, so the case would not test what it means to.
    if (c.mode == 0 && ::geteuid() == 0)
        GTEST_SKIP() << "the super-user reads a file of mode 000";
    const QString path = folder.Path() + "Settings.xml";
    if (!c.file.isNull()) {
        folder.Write("Settings.xml", c.file);
        ::chmod(QFile::encodeName(path).constData(), c.mode);
    }

    EXPECT_FALSE(settings.Load());
    // Nothing from the unreadable file is used, not even the Language read before the unclosed
    // tag: every field equals a fresh CSettings.
    EXPECT_EQ(Fields(settings), Fields(CSettings()));
    const QStringList aside = QDir(folder.Path()).entryList({"Settings.xml.unreadable-*"}, QDir::Files);
    if (!c.keptAside) {
        EXPECT_TRUE(settings.keptAside.isEmpty());
        EXPECT_TRUE(aside.isEmpty());
        return;
    }
    ASSERT_EQ(aside.size(), 1);
    // keptAside holds the full path of the one file moved aside.
    EXPECT_EQ(settings.keptAside, folder.Path() + aside[0]);
    ::chmod(QFile::encodeName(settings.keptAside).constData(), 0644);
    EXPECT_EQ(folder.Read(aside[0]), c.file);

    // The end of the run writes a fresh file beside the one kept aside.
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Outline(folder.Read("Settings.xml")), initialOutline);
    EXPECT_EQ(folder.Read(aside[0]), c.file);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsUnreadable, ::testing::ValuesIn(unreadableCases),
                         [](const auto& info) { return std::string(info.param.label); });

// What interrupted saves left is cleared when the settings are read, unless
// it may still belong to a running save.
TEST_F(SettingsFile, LoadRemovesTheStaleTemporariesOfInterruptedSaves)
{
    folder.Write("Settings.xml", currentFull);
    // Two minutes in the past; the fresh temporary keeps the current time and so counts as
    // possibly belonging to a running save.
    const struct timeval old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const char* name : {"Settings.xml.tmp-stale", "Settings.xml.tmp-held", "Settings.xml.tmp-fresh"}) {
        folder.Write(name, "<Settings>");
        if (QByteArray(name) != "Settings.xml.tmp-fresh")
            ::utimes(QFile::encodeName(folder.Path() + name).constData(), old);
    }
    // An exclusive flock on the held temporary stands for a save still in progress; the lock is
    // kept while Load runs and released after.
    const int held = ::open(QFile::encodeName(folder.Path() + "Settings.xml.tmp-held").constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_TRUE(settings.Load());
    ::close(held);
    // The stale file is gone, the locked one and the recent one remain; sorting by name makes the
    // order fixed.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Settings.xml", "Settings.xml.tmp-fresh", "Settings.xml.tmp-held"}));
}
