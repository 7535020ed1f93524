/*
 * Tests CLanguage, which loads Languages/<name>/Main.xml under programFolder into one string list
 * per section, and RunLabelling, which runs labelling code and turns a MissingLine thrown by Line
 * into a single error box. The fixture points pack at a scratch folder, and WritePack and Pack
 * write files with an XML declaration and a Version 2.5 root. The cases cover files and names that
 * must be refused without changing sections or name, the fallback of Messages texts to the English
 * pack and then to the program's built-in texts, how the items of a section become lines, the
 * cutting of long lines, and Load appending until Clear.
 */
#include "gui/MessageBox.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LanguagePack : public ::testing::Test {
protected:
    void SetUp() override { pack.programFolder = folder.Path(); }

    void WritePack(const QString& name, const QByteArray& xml) const
    {
        folder.Write("Languages/" + name + "/Main.xml", xml);
    }

    ScratchFolder folder;
    CLanguage pack;
};

// The root argument lets a case change the root element or its version; the closing tag is always
// </Language>, so WrongRoot replaces it to stay well-formed.
QByteArray Pack(const QByteArray& body, const QByteArray& root = "<Language Version=\"2.5\">")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "\n" + body + "\n</Language>\n";
}

// Two Status lines and one MainMenu line; "&amp;File" is read back as "&File".
const QByteArray smallPack = Pack("<Status><Item Line=\"Idle\"/><Item Line=\"Stopped\"/></Status>\n"
                                  "<MainMenu><Item Line=\"&amp;File\"/></MainMenu>");

// One Main.xml that Load must refuse; the name labels the instantiated test.
struct RefusedCase {
    const char* name;
    QByteArray file; // null: no Main.xml
};

// Makes gtest print the case name instead of the raw bytes of the file.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The version must read exactly "2.5": "2.50", "2.5 " and "2.4" are refused like a missing root
// attribute; Malformed never closes its Status element.
const RefusedCase refusedCases[] = {
    {"NoFile", {}},
    {"EmptyFile", QByteArray("")},
    {"Malformed", "<Language Version=\"2.5\"><Status><Item Line=\"x\"/></Language>"},
    {"WrongRoot", Pack("<Status><Item Line=\"x\"/></Status>", "<Lang Version=\"2.5\">").replace("</Language>", "</Lang>")},
    {"NoVersion", Pack("<Status><Item Line=\"x\"/></Status>", "<Language>")},
    {"VersionWithTrailingZero", Pack("<Status><Item Line=\"x\"/></Status>", "<Language Version=\"2.50\">")},
    {"VersionWithTrailingSpace", Pack("<Status><Item Line=\"x\"/></Status>", "<Language Version=\"2.5 \">")},
    {"OlderVersion", Pack("<Status><Item Line=\"x\"/></Status>", "<Language Version=\"2.4\">")},
};

class LanguagePackRefused : public LanguagePack, public ::testing::WithParamInterface<RefusedCase> {};

} // namespace

TEST_P(LanguagePackRefused, ChangesNothing)
{
    // A good pack is loaded first so that a refused Load has filled sections and a name it must
    // leave exactly as they were.
    WritePack("Good", smallPack);
    ASSERT_TRUE(pack.Load("Good"));
    const auto sectionsBefore = pack.sections;
    // NoFile writes nothing, so the Bad folder does not even exist.
    if (!GetParam().file.isNull())
        WritePack("Bad", GetParam().file);

    EXPECT_FALSE(pack.Load("Bad"));
    EXPECT_EQ(pack.sections, sectionsBefore);
    EXPECT_EQ(pack.name, "Good");
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguagePackRefused, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pack name comes from Settings.xml, which anyone may edit: only a plain
// folder name under "Languages" is a pack, never a path that leads elsewhere.
struct NameCase {
    // Printed as the case name.
    const char* label;
    // Gets the scratch folder path, so a case can build an absolute path or one that climbs out
    // and back in.
    std::function<QString(const QString& folder)> name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// UpAndOut, UpTwiceAndBackIn and AbsolutePath all reach the same scratch/outside folder by
// different spellings: "../../" leaves Languages and the scratch folder, and the scratch folder's
// own name leads back in; so the names must be refused as names, not by where they lead.
const NameCase refusedNames[] = {
    {"UpAndOut", [](const QString&) { return QString("../outside"); }},
    {"UpTwiceAndBackIn", [](const QString& folder) { return "../../" + QDir(folder).dirName() + "/outside"; }},
    {"AbsolutePath", [](const QString& folder) { return folder + "outside"; }},
    {"SubFolder", [](const QString&) { return QString("nested/Inner"); }},
    {"BackslashedSubFolder", [](const QString&) { return QString("nested\\Inner"); }},
    {"Empty", [](const QString&) { return QString(); }},
    {"Dot", [](const QString&) { return QString("."); }},
    {"DotDot", [](const QString&) { return QString(".."); }},
    {"PackPlusDot", [](const QString&) { return QString("Good/."); }},
};

class LanguagePackName : public LanguagePack, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LanguagePackName, OnlyAFolderUnderLanguagesIsAPack)
{
    // Readable packs wherever the name could lead.
    folder.Write("outside/Main.xml", smallPack);
    // The Main.xml that ".." would reach from Languages.
    folder.Write("Main.xml", smallPack);
    // A readable nested pack, so SubFolder and its backslashed form are refused by their names and
    // not because no file is there.
    WritePack("nested/Inner", smallPack);
    WritePack("Good", smallPack);

    // The name is built from the real scratch path, so AbsolutePath points at a file that exists.
    const QString name = GetParam().name(folder.Path());
    EXPECT_FALSE(pack.IsPackName(name)) << name.toStdString();
    EXPECT_FALSE(pack.Load(name)) << name.toStdString();
    // Nothing was loaded before, so every section and the name must still be empty after the
    // refusal.
    for (const QStringList& lines : pack.sections)
        EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(pack.name.isEmpty());
    // A plain folder name still loads, so the refusals above do not come from a broken fixture.
    EXPECT_TRUE(pack.Load("Good"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguagePackName, ::testing::ValuesIn(refusedNames),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LanguagePack, MessagesAPackLacksComeFromEnglishThenFromTheProgram)
{
    // Index 0 is the SettingsNotSaved text and index 1 the FavoritesNotSaved text, as the
    // expectations below show.
    const QByteArray twoMessages = "<Messages><Item Line=\"e0 %1 %2\"/><Item Line=\"e1 %1 %2\"/></Messages>";
    WritePack("English", Pack(twoMessages));
    WritePack("Own", Pack("<Messages><Item Line=\"o0 %1 %2\"/></Messages>"));
    WritePack("None", Pack("<Status><Item Line=\"x\"/></Status>"));

    ASSERT_TRUE(pack.Load("Own"));
    // Own has only index 0, so index 1 comes from English, and SettingsKeptAside, which neither
    // pack has, comes from the built-in English text.
    EXPECT_EQ(pack.Text(CLanguage::SettingsNotSaved), "o0 %1 %2");
    EXPECT_EQ(pack.Text(CLanguage::FavoritesNotSaved), "e1 %1 %2");
    EXPECT_EQ(pack.Text(CLanguage::SettingsKeptAside).left(26), "Your settings could not be");

    // Load appends, so the lists must be emptied before loading another pack.
    pack.Clear();
    ASSERT_TRUE(pack.Load("None"));
    EXPECT_EQ(pack.Text(CLanguage::SettingsNotSaved), "e0 %1 %2");
    // A pack with no Messages section still serves its own other sections, while its messages come
    // from English.
    EXPECT_EQ(pack.Line(CLanguage::Status, 0), "x");

    // Nothing loaded at all: the program's own English texts.
    CLanguage empty;
    EXPECT_EQ(empty.Text(CLanguage::FavoritesNotSaved), "Could not save your favourites to %1: %2");
    // Text falls back to built-in texts, but Line does not: asked for a line no loaded section
    // has, it throws.
    EXPECT_THROW(empty.Line(CLanguage::Messages, CLanguage::MessageCount), CLanguage::MissingLine);
}

TEST_F(LanguagePack, AnUnreadablePackIsNamedWhenALineIsMissing)
{
    // The root and MainMenu elements are never closed, so the pack cannot be parsed.
    WritePack("English", "<Language Version=\"2.5\"><MainMenu>");
    ASSERT_FALSE(pack.Load("English"));
    try {
        pack.Line(CLanguage::MainMenu, 0);
        FAIL() << "no line expected";
    } catch (const CLanguage::MissingLine& missing) {
        // After a failed Load the missing line is blamed on the unreadable file, named by its full
        // path, instead of on a missing index.
        EXPECT_EQ(missing.detail,
                  "The language pack " + folder.Path() + "Languages/English/Main.xml could not be read.");
    }
}

TEST_F(LanguagePack, ReadsSectionsInTheirPlacesWhateverTheirOrder)
{
    WritePack("English", smallPack);
    ASSERT_TRUE(pack.Load("English"));
    EXPECT_EQ(pack.name, "English");
    EXPECT_EQ(pack.sections[CLanguage::Status], (QStringList{"Idle", "Stopped"}));
    // The XML entity is decoded when read.
    EXPECT_EQ(pack.sections[CLanguage::MainMenu], QStringList{"&File"});
    // Sections the file does not have stay empty.
    EXPECT_TRUE(pack.sections[CLanguage::Groups].isEmpty());
    EXPECT_TRUE(pack.sections[CLanguage::AddDialog].isEmpty());
}

TEST_F(LanguagePack, LinesComeFromAnyElementNameAndSkipOtherContent)
{
    WritePack("A", Pack("<Status><Item Line=\"one\"/><Item Line=\"two\"/><Item Line=\"three\"/></Status>"));
    // B holds the same three lines under other element names, with a commented-out item, stray
    // text, a comment between elements and an extra attribute, all of which must be skipped.
    WritePack("B", Pack("<Status>\n  <!-- <Item Line=\"commented\"/> -->\n  <S Line=\"one\" Note=\"x\"/>\n"
                        "  stray text\n  <Text Line=\"two\"/><!-- between -->\n  <Line Line=\"three\"/>\n</Status>"));
    CLanguage other;
    other.programFolder = folder.Path();
    ASSERT_TRUE(pack.Load("A"));
    ASSERT_TRUE(other.Load("B"));
    EXPECT_EQ(pack.sections, other.sections);
}

TEST_F(LanguagePack, ElementWithoutLineKeepsItsIndex)
{
    // The middle element lacks Line, so it yields an empty line and "c" keeps index 2.
    WritePack("P", Pack("<AboutDialog><Item Line=\"a\"/><Item Text=\"b\"/><Item Line=\"c\"/></AboutDialog>"));
    ASSERT_TRUE(pack.Load("P"));
    EXPECT_EQ(pack.sections[CLanguage::AboutDialog], (QStringList{"a", "", "c"}));
}

TEST_F(LanguagePack, RepeatedSectionCountsAtItsFirstOccurrence)
{
    // The second Groups element is ignored rather than appended.
    WritePack("P", Pack("<Groups><Item Line=\"first\"/></Groups><Groups><Item Line=\"second\"/></Groups>"));
    ASSERT_TRUE(pack.Load("P"));
    EXPECT_EQ(pack.sections[CLanguage::Groups], QStringList{"first"});
}

TEST_F(LanguagePack, AcceptsByteOrderMarkCrLfAndNonAsciiNames)
{
    const QString name = QString::fromUtf8("Русский");
    // A UTF-8 byte order mark, CRLF line ends and a Cyrillic folder name and text in one file.
    QByteArray xml = "\xEF\xBB\xBF" + Pack("<Status><Item Line=\"Остановлено\"/></Status>");
    WritePack(name, xml.replace("\n", "\r\n"));
    ASSERT_TRUE(pack.Load(name));
    EXPECT_EQ(pack.name, name);
    EXPECT_EQ(pack.sections[CLanguage::Status], QStringList{QString::fromUtf8("Остановлено")});
}

TEST_F(LanguagePack, LongLinesAreCutWithoutSplittingACharacter)
{
    // Longer than maxLineLength, so it must come back cut to exactly that length.
    const QByteArray ascii(3000, 'x');
    // 2046 units then a character outside the basic plane, which takes two
    // units: cutting at 2047 would keep half of it.
    const QByteArray astral = QByteArray(2046, 'y') + "\xF0\x9F\x93\xBA" + "zz";
    WritePack("P", Pack("<Status><Item Line=\"" + ascii + "\"/><Item Line=\"" + astral + "\"/></Status>"));
    ASSERT_TRUE(pack.Load("P"));
    const QStringList& lines = pack.sections[CLanguage::Status];
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(CLanguage::maxLineLength, 'x'));
    // The cut would fall between the two units of the astral character, so the whole character and
    // the "zz" after it are dropped, leaving the 2046 'y's.
    EXPECT_EQ(lines[1], QString(2046, 'y'));
}

TEST_F(LanguagePack, LoadAppendsUntilCleared)
{
    WritePack("English", smallPack);
    ASSERT_TRUE(pack.Load("English"));
    // A second Load of the same pack appends its lines after the first ones instead of replacing
    // them.
    ASSERT_TRUE(pack.Load("English"));
    EXPECT_EQ(pack.sections[CLanguage::Status], (QStringList{"Idle", "Stopped", "Idle", "Stopped"}));

    pack.Clear();
    for (const QStringList& lines : pack.sections)
        EXPECT_TRUE(lines.isEmpty());
    // Clear empties the sections but keeps the name of the pack last loaded.
    EXPECT_EQ(pack.name, "English");
}

TEST_F(LanguagePack, LineOutsideTheSectionThrows)
{
    WritePack("English", smallPack);
    ASSERT_TRUE(pack.Load("English"));
    EXPECT_EQ(pack.Line(CLanguage::Status, 1), "Stopped");
    // Index 2 is past the two Status lines; a negative index and an empty section throw the same
    // way.
    EXPECT_THROW(pack.Line(CLanguage::Status, 2), CLanguage::MissingLine);
    EXPECT_THROW(pack.Line(CLanguage::Status, -1), CLanguage::MissingLine);
    EXPECT_THROW(pack.Line(CLanguage::Groups, 0), CLanguage::MissingLine);
}

// Loads English in SetUp so the reported error can name that pack's file.
class Labelling : public LanguagePack {
protected:
    void SetUp() override
    {
        LanguagePack::SetUp();
        messagebox::SetHook([this](const messagebox::Shown& box) { boxes.push_back(box); });
        WritePack("English", smallPack);
        ASSERT_TRUE(pack.Load("English"));
    }
    void TearDown() override { messagebox::SetHook({}); }

    std::vector<messagebox::Shown> boxes;
};

TEST_F(Labelling, MissingLineAppliesEarlierLinesSkipsTheRestAndReports)
{
    QStringList applied;
    // The loop asks for four Status lines but the pack has two: index 2 throws, so index 3 is
    // never asked for and the two lines already fetched stay applied.
    const bool complete = RunLabelling(nullptr, [&] {
        for (int i = 0; i < 4; ++i)
            applied << pack.Line(CLanguage::Status, i);
    });
    EXPECT_FALSE(complete);
    EXPECT_EQ(applied, (QStringList{"Idle", "Stopped"}));
    ASSERT_EQ(boxes.size(), 1u);
    // The box names the pack's file and what it lacks.
    EXPECT_EQ(boxes[0].text, "An invalid argument was encountered.\n\nThe language pack " + folder.Path()
                                 + "Languages/English/Main.xml has no line 3 in its section Status.");
    EXPECT_EQ(boxes[0].caption, "Orvantix");
    EXPECT_EQ(boxes[0].icon, messagebox::Icon::Error);
}

TEST_F(Labelling, CompleteLabellingShowsNothing)
{
    QString text;
    // With every line present RunLabelling returns true and shows no box.
    EXPECT_TRUE(RunLabelling(nullptr, [&] { text = pack.Line(CLanguage::MainMenu, 0); }));
    EXPECT_EQ(text, "&File");
    EXPECT_TRUE(boxes.empty());
}
