/*
 * Checks the add-channel dialog against a test language section: its texts and size, the checks
 * its OK button makes, and the keys that close it. Each test builds its own dialog over the
 * fixture's pack. The fixture's message-box hook records every box the dialog raises, so a test
 * can compare text, caption and icon. One test shortens the section to see what happens when lines
 * run out.
 */
#include "browser/CDlgAdd.h"

#include "gui/DialogUnits.h"
#include "gui/MessageBox.h"
#include "settings/CLanguage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The add dialog's section, in the order the dialog reads it. The short-pack test depends on this
// order: its first three lines are the title, Cancel and OK, and "Warning" and the two prompts
// come last.
const QStringList addDialogLines = {"Add channel",    "Cancel",         "OK",
                                    "Channel name:",  "Stream address:", "New channel",
                                    "Warning",        "Enter a name.",   "Enter an address."};

class AddDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        pack.sections[CLanguage::AddDialog] = addDialogLines;
        // Every message box raised during a test lands in `boxes`. The lambda captures `this`, so
        // TearDown must clear the hook before the fixture goes away.
        messagebox::SetHook([this](const messagebox::Shown& box) { boxes.push_back(box); });
    }
    void TearDown() override { messagebox::SetHook(nullptr); }

    template <class W> static W* Child(const QDialog& dlg, const char* name)
    {
        // A missing child records a failure naming it, so a renamed object shows up by name in the
        // output.
        W* w = dlg.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    CLanguage pack;
    std::vector<messagebox::Shown> boxes;
};

TEST_F(AddDialog, LabelsItselfFromThePackAtTemplateSize)
{
    CDlgAdd dlg(&pack);
    EXPECT_EQ(dlg.windowTitle(), "Add channel");
    EXPECT_EQ(Child<QPushButton>(dlg, "IDCANCEL")->text(), "Cancel");
    EXPECT_EQ(Child<QPushButton>(dlg, "IDOK")->text(), "OK");
    EXPECT_TRUE(Child<QPushButton>(dlg, "IDOK")->isDefault());
    EXPECT_EQ(Child<QLabel>(dlg, "IDC_NAME_LABEL")->text(), "Channel name:");
    EXPECT_EQ(Child<QLabel>(dlg, "IDC_URL_LABEL")->text(), "Stream address:");
    EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_CHANNEL_NAME")->text(), "New channel");
    EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_STREAM_URL")->text(), "");

    // The expected size is in dialog units of the dialog's own font, so the check holds for any
    // font the platform picks.
    const DialogUnits du(dlg.font());
    EXPECT_EQ(dlg.size(), QSize(du.X(208), du.Y(78)));
    // Every child, labels and buttons alike, must fit inside the dialog's client rectangle.
    for (QWidget* w : dlg.findChildren<QWidget*>())
        EXPECT_TRUE(dlg.rect().contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_TRUE(boxes.empty());
}

struct OkCase {
    const char* label;
    QString name;
    QString url;
    const char* warning; // nullptr: accepted
};

TEST_F(AddDialog, OkWarnsAboutEmptyTextsAndStaysOpen)
{
    // 40000 extra characters check that the address reaches `streamUrl` whole, with no length cap.
    const QString longUrl = "http://127.0.0.1:8080/live/" + QString(40000, 'z');
    const std::vector<OkCase> cases = {
        {"both empty", "", "", "Enter a name."},
        {"name empty", "", "http://a/", "Enter a name."},
        {"address empty", "News", "", "Enter an address."},
        {"blanks are taken as typed", " ", " ", nullptr},
        {"any text is an address", "News", "not an address", nullptr},
        {"a long address is kept whole", QString::fromUtf8("\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8"),
         longUrl, nullptr},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with an empty record and its own dialog, so one case's warning cannot
        // count for the next.
        boxes.clear();
        CDlgAdd dlg(&pack);
        dlg.show();
        Child<QLineEdit>(dlg, "IDC_CHANNEL_NAME")->setText(c.name);
        Child<QLineEdit>(dlg, "IDC_STREAM_URL")->setText(c.url);
        QTest::mouseClick(Child<QPushButton>(dlg, "IDOK"), Qt::LeftButton);
        if (c.warning) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.warning);
            EXPECT_EQ(boxes[0].caption, "Warning");
            EXPECT_EQ(boxes[0].icon, messagebox::Icon::Warning);
            EXPECT_TRUE(dlg.isVisible());
            // A warning leaves the dialog open with no accepted result; the user fixes the text
            // and presses OK again.
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.channelName, c.name);
            EXPECT_EQ(dlg.streamUrl, c.url);
        }
    }
}

TEST_F(AddDialog, KeysAndCancel)
{
    {
        CDlgAdd dlg(&pack);
        dlg.show();
        Child<QLineEdit>(dlg, "IDC_STREAM_URL")->setText("http://a/");
        // Return in the address field acts on the default OK button, and the untouched name keeps
        // its default text.
        QTest::keyClick(Child<QLineEdit>(dlg, "IDC_STREAM_URL"), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << "Enter presses OK";
        EXPECT_EQ(dlg.channelName, "New channel");
    }
    {
        CDlgAdd dlg(&pack);
        dlg.show();
        Child<QLineEdit>(dlg, "IDC_STREAM_URL")->setText("http://a/");
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // A rejected dialog leaves `channelName` empty, so the name is only copied out on
        // acceptance.
        EXPECT_TRUE(dlg.channelName.isEmpty());
    }
    {
        CDlgAdd dlg(&pack);
        dlg.show();
        QTest::mouseClick(Child<QPushButton>(dlg, "IDCANCEL"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AddDialog, ShortPackReportsTheMissingLine)
{
    // Only the title, Cancel and OK are left, so reading the fourth line fails.
    pack.sections[CLanguage::AddDialog] = addDialogLines.mid(0, 3);
    CDlgAdd dlg(&pack);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("An invalid argument was encountered.")) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].icon, messagebox::Icon::Error);
    EXPECT_EQ(dlg.windowTitle(), "Add channel") << "lines before the missing one are applied";
    EXPECT_EQ(Child<QPushButton>(dlg, "IDOK")->text(), "OK");
    // The name label stays empty because its line is the first one missing.
    EXPECT_EQ(Child<QLabel>(dlg, "IDC_NAME_LABEL")->text(), "");

    // The warning needs lines 6 and 7 too: the error box replaces it.
    boxes.clear();
    dlg.show();
    Child<QLineEdit>(dlg, "IDC_CHANNEL_NAME")->clear();
    QTest::mouseClick(Child<QPushButton>(dlg, "IDOK"), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("An invalid argument was encountered.")) << boxes[0].text.toStdString();
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace

