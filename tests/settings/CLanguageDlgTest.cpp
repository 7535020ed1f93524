/*
 * Drives CLanguageDlg with Qt's test helpers against a scratch program folder that holds four
 * language folders, and checks how the dialog lists them, labels itself from the pack's
 * LanguageDialog section and reports the chosen name. The dialog is built with the fixture, before
 * SetUp fills pack, so it is expected to read the folder and the section only when shown; any
 * change to pack must therefore come before Open. Item and Click find a row by its exact text and
 * click the centre of its rectangle, so a row that is not there fails the test instead of clicking
 * empty space.
 */
#include "gui/MessageBox.h"
#include "settings/CLanguage.h"
#include "settings/CLanguageDlg.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LanguageDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects every message box the dialog would show, so a test can check it and no modal
        // box blocks the run; TearDown removes the hook again.
        messagebox::SetHook([this](const messagebox::Shown& box) { boxes.push_back(box); });
        pack.programFolder = folder.Path();
        // In order: window title, label, OK text and Cancel text, as the first test checks;
        // TooFewLinesReportsAndLeavesTheListEmpty replaces this with only two lines.
        pack.sections[CLanguage::LanguageDialog] = {"Sprache", "Sprache auswählen:", "Übernehmen", "Abbrechen"};
        // Made in an order unlike the sorted one; one folder has a real flag,
        // one a broken flag file, one none, and a plain file stands beside them.
        for (const char* name : {"Zulu", "english", "Deutsch", "Ελληνικά"})
            folder.Write(QString("Languages/%1/Main.xml").arg(QString::fromUtf8(name)), "<Language/>");
        // The only valid icon at hand is the program's own English flag; if it cannot be opened,
        // the ASSERT ends SetUp and the test fails.
        QFile flag(ORVANTIX_PROGRAM_DIR "/Languages/English/Flag.ico");
        ASSERT_TRUE(flag.open(QIODevice::ReadOnly));
        folder.Write("Languages/Deutsch/Flag.ico", flag.readAll());
        // Bytes that are not an icon must give a row with no icon rather than an error box.
        folder.Write("Languages/Zulu/Flag.ico", "not an icon");
        // A plain file beside the pack folders must not become a row.
        folder.Write("Languages/readme.txt", "a file, not a pack");
    }
    void TearDown() override { messagebox::SetHook({}); }

    void Open()
    {
        // Set before showing so Cancel can be seen to leave it alone; no folder here is named
        // exactly "English" (only "english"), and the first test expects no row to be preselected.
        dialog.selectedLanguage = "English";
        dialog.show();
        // Until the window is exposed, visualItemRect has no real geometry, so a click could miss
        // its row.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    QListWidgetItem* Item(const QString& text) const
    {
        const auto found = dialog.list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    void Click(const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        QListWidgetItem* item = Item(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        // Item rectangles are in viewport coordinates, so the click goes to the viewport; Ctrl
        // adds or removes a row, which the tests use to select two rows or none.
        QTest::mouseClick(dialog.list->viewport(), Qt::LeftButton, modifiers,
                          dialog.list->visualItemRect(item).center());
    }

    ScratchFolder folder;
    CLanguage pack;
    CLanguageDlg dialog{&pack};
    std::vector<messagebox::Shown> boxes;
};

// The row texts in display order, for comparing the sort.
QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

TEST_F(LanguageDialog, ListsPackFoldersByNameWithTheirFlags)
{
    Open();
    EXPECT_EQ(dialog.windowTitle(), "Sprache");
    EXPECT_EQ(dialog.label->text(), QString::fromUtf8("Sprache auswählen:"));
    EXPECT_EQ(dialog.okButton->text(), QString::fromUtf8("Übernehmen"));
    EXPECT_EQ(dialog.cancelButton->text(), "Abbrechen");
    // The sort ignores case: "english" comes before "Zulu" although a lowercase 'e' has a higher
    // code than 'Z', and the Greek name comes last.
    EXPECT_EQ(Texts(dialog.list), (QStringList{"Deutsch", "english", "Zulu", QString::fromUtf8("Ελληνικά")}));
    EXPECT_FALSE(Item("Deutsch")->icon().isNull());
    EXPECT_TRUE(Item("Zulu")->icon().isNull());
    EXPECT_TRUE(Item("english")->icon().isNull());
    EXPECT_TRUE(dialog.list->selectedItems().isEmpty());
    EXPECT_FALSE(dialog.okButton->isEnabled());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LanguageDialog, OkIsEnabledOnlyWhileSomethingIsSelected)
{
    Open();
    Click("Zulu");
    EXPECT_TRUE(dialog.okButton->isEnabled());
    // A second Ctrl-click turns Zulu off again, leaving no row selected.
    Click("Zulu", Qt::ControlModifier);
    EXPECT_TRUE(dialog.list->selectedItems().isEmpty());
    EXPECT_FALSE(dialog.okButton->isEnabled());
    // Enter on the disabled default button does not end the dialog.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LanguageDialog, TheItemClickedLastDecidesAmongSelectedOnes)
{
    Open();
    Click("Deutsch");
    // Zulu becomes the current item while Deutsch stays selected, so two rows are selected and OK
    // must pick one of them.
    Click("Zulu", Qt::ControlModifier);
    ASSERT_EQ(dialog.list->selectedItems().size(), 2);
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedLanguage, "Zulu");
}

TEST_F(LanguageDialog, AnItemDeselectedLastIsNotChosen)
{
    Open();
    Click("Deutsch");
    Click("Zulu", Qt::ControlModifier);
    // Zulu stays the current item but is no longer selected, so OK falls back to the row that
    // still is selected, Deutsch.
    Click("Zulu", Qt::ControlModifier); // still current, no longer selected
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedLanguage, "Deutsch");
}

TEST_F(LanguageDialog, CancelKeepsTheNameItWasGiven)
{
    Open();
    Click("Deutsch");
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Clicking Deutsch alone changes nothing: only OK writes selectedLanguage.
    EXPECT_EQ(dialog.selectedLanguage, "English");
}

TEST_F(LanguageDialog, MissingLanguagesFolderLeavesTheListEmpty)
{
    // A folder with no Languages subfolder gives no rows and no way to press OK.
    pack.programFolder = folder.Path() + "elsewhere/";
    Open();
    EXPECT_EQ(dialog.list->count(), 0);
    EXPECT_FALSE(dialog.okButton->isEnabled());
}

TEST_F(LanguageDialog, TooFewLinesReportsAndLeavesTheListEmpty)
{
    // Only title and label: labelling stops at the missing OK line, so the first two texts are
    // set, OK keeps Qt's own "OK", one error box appears and the list is never filled.
    pack.sections[CLanguage::LanguageDialog] = {"Sprache", "Sprache auswählen:"};
    Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("An invalid argument was encountered.")) << boxes[0].text.toStdString();
    EXPECT_EQ(dialog.windowTitle(), "Sprache");
    EXPECT_EQ(dialog.label->text(), QString::fromUtf8("Sprache auswählen:"));
    EXPECT_EQ(dialog.okButton->text(), "OK");
    EXPECT_EQ(dialog.list->count(), 0);
}
