/*
 * Checks the language packs installed as subfolders of the program's Languages folder. Each test
 * lists those folders and loads every pack through CLanguage::Load with the program folder set. It
 * then checks section sizes, blank lines, distinct menu access keys, message placeholders against
 * English, and the image sizes inside each Flag.ico.
 */
#include "settings/CLanguage.h"

#include <QDir>
#include <QImageReader>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One more than the highest index any reader takes, per section.
constexpr int linesNeeded[CLanguage::SectionCount] = {16, 10, 10, 4, 5, 6, 12, 12, 7, 9, CLanguage::MessageCount};

// The lines of each menu, which must not share an access character.
struct Menu {
    CLanguage::Section section;
    int first;
    int last;
};
// Each entry is an inclusive range of lines in one section, and the lines of a range form one
// menu, so keys may repeat across ranges.
constexpr Menu menus[] = {
    {CLanguage::MainMenu, 0, 3},  {CLanguage::MainMenu, 4, 4},     {CLanguage::MainMenu, 5, 9},
    {CLanguage::MainMenu, 10, 13}, {CLanguage::MainMenu, 14, 15}, {CLanguage::ContextMenu, 0, 9},
};

// Returns the lower-cased character after the first single '&', stepping over '&&' pairs: in "Save
// &&&As" the pair at indices 5 and 6 is skipped and 'a' is returned. A text with no '&', or one
// that ends in '&', gives a null QChar.
QChar AccessKey(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&')
                return text[i + 1].toLower();
            ++i;
        }
    }
    return {};
}

QStringList ShippedPacks()
{
    // Only subfolders count as packs; loose files in the folder are ignored.
    return QDir(ORVANTIX_PROGRAM_DIR "/Languages").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ShippedPacks, TheSixLanguagesAreInTheProgramFolder)
{
    const QStringList packs = ShippedPacks();
    for (const char* name : {"English", "Deutsch", "Español", "Français", "Italiano", "Русский"})
        EXPECT_TRUE(packs.contains(QString::fromUtf8(name))) << name;
}

TEST(ShippedPacks, EveryPackHasTheLinesItsReadersNeed)
{
    for (const QString& name : ShippedPacks()) {
        SCOPED_TRACE(name.toStdString());
        CLanguage pack;
        pack.programFolder = ORVANTIX_PROGRAM_DIR "/";
        ASSERT_TRUE(pack.Load(name));
        for (int s = 0; s < CLanguage::SectionCount; ++s) {
            // A section may have more lines than its readers need, never fewer.
            EXPECT_GE(pack.sections[s].size(), linesNeeded[s]) << CLanguage::SectionElement(CLanguage::Section(s));
            // Blank or whitespace-only lines are allowed only in the Status section.
            for (const QString& line : pack.sections[s])
                EXPECT_FALSE(line.trimmed().isEmpty() && s != CLanguage::Status)
                    << CLanguage::SectionElement(CLanguage::Section(s));
        }
        for (const Menu& menu : menus) {
            QSet<QChar> keys;
            for (int i = menu.first; i <= menu.last; ++i) {
                // value() returns an empty string past the end, so a short section reports a
                // missing key instead of reading out of range.
                const QChar key = AccessKey(pack.sections[menu.section].value(i));
                EXPECT_FALSE(key.isNull()) << "no access key: " << pack.sections[menu.section].value(i).toStdString();
                EXPECT_FALSE(keys.contains(key)) << "repeated access key: " << pack.sections[menu.section].value(i).toStdString();
                keys.insert(key);
            }
        }
    }
}

// A translation that drops "%1" would show the message without its file.
TEST(ShippedPacks, EveryMessageKeepsThePlaceholdersOfTheEnglishOne)
{
    CLanguage english;
    english.programFolder = ORVANTIX_PROGRAM_DIR "/";
    ASSERT_TRUE(english.Load("English"));
    // English is the reference, so it must hold exactly MessageCount messages.
    ASSERT_EQ(english.sections[CLanguage::Messages].size(), CLanguage::MessageCount);
    for (const QString& name : ShippedPacks()) {
        SCOPED_TRACE(name.toStdString());
        CLanguage pack;
        pack.programFolder = english.programFolder;
        ASSERT_TRUE(pack.Load(name));
        for (int m = 0; m < CLanguage::MessageCount; ++m) {
            const QString& line = pack.Text(CLanguage::Message(m));
            // Presence must match both ways, so a translation that adds a mark English lacks fails
            // as well.
            for (const char* mark : {"%1", "%2", "%3"})
                EXPECT_EQ(line.contains(mark), english.Text(CLanguage::Message(m)).contains(mark))
                    << mark << " in " << line.toStdString();
        }
    }
}

TEST(ShippedPacks, EveryFlagHoldsSmallAndLargeImages)
{
    for (const QString& name : ShippedPacks()) {
        SCOPED_TRACE(name.toStdString());
        QImageReader reader(ORVANTIX_PROGRAM_DIR "/Languages/" + name + "/Flag.ico");
        QSet<int> sizes;
        // Reads every image in the icon; jumpToNextImage() turns false after the last one.
        do {
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            EXPECT_EQ(image.width(), image.height());
            EXPECT_TRUE(image.hasAlphaChannel());
            sizes.insert(image.width());
        } while (reader.jumpToNextImage());
        // The set of widths must be exactly 16 and 32, with every image square; extra copies at
        // those sizes still pass.
        EXPECT_EQ(sizes, (QSet<int>{16, 32}));
    }
}
