/*
 * Exercises the About and Donate dialogs, both read through CLinkDialog, with a fixture that hooks
 * the URL opener and the message box. Each address the dialogs would open and each box they would
 * show is recorded in a list instead. The fixture fills the two dialog sections of a CLanguage
 * pack, and each test changes single lines before building a dialog. The tests check the layout of
 * the label-and-link rows, that pack texts stay plain text, where a press or release opens a link,
 * the hand cursor, the modal Donate dialog opened from About, and sections with too few lines.
 */
#include "gui/MessageBox.h"
#include "gui/UrlOpener.h"
#include "settings/CAboutDlg.h"
#include "settings/CDonateDlg.h"
#include "settings/CLanguage.h"
#include "settings/ProductInfo.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LinkDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        urlopener::SetHook([this](const QString& address) { opened << address; });
        messagebox::SetHook([this](const messagebox::Shown& box) { boxes.push_back(box); });
        pack.sections[CLanguage::AboutDialog] = {"About", "Close", "Donate...", "Web site:", "E-mail:"};
        pack.sections[CLanguage::DonateDialog] = {"Donate", "Close", "Please support us.", "Offer one",
                                                  "Offer two", "Offer three"};
    }
    // Clearing both hooks keeps later code from calling lambdas that captured this fixture after
    // it is destroyed.
    void TearDown() override
    {
        urlopener::SetHook({});
        messagebox::SetHook({});
    }

    // Every test shows a dialog before it reads geometry or clicks, so positions come from a
    // laid-out dialog.
    static void Show(QWidget& dialog) { dialog.show(); }

    // Sends a move event with no button straight to the widget, which drives the hover state and
    // cursor without a real pointer.
    static void Move(QWidget& widget, QPoint pos)
    {
        QMouseEvent event(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&widget, &event);
    }

    CLanguage pack;
    QStringList opened;
    std::vector<messagebox::Shown> boxes;
};

// The horizontal middle of a label-and-link row.
int RowMiddle(const QLabel* label, const QLabel* link)
{
    // QRect::right() is one less than the far edge, hence the +1: a row from x 40 to right() 159
    // gives (40 + 160) / 2 = 100.
    return (label->geometry().left() + link->geometry().right() + 1) / 2;
}

// Expected addresses come from productinfo, so the tests follow whatever it holds.
const QString webAddress = productinfo::webAddress.toString();
const QString mailAddress = productinfo::supportMailAddress.toString();

} // namespace

TEST_F(LinkDialogs, AboutRowsAreCentredAsOneLineAndALongLabelPushesTheLinkRight)
{
    int previousLinkLeft = -1;
    // A short and a long web label; the second must push the web link further right.
    for (const char* webLabel : {"Web:", "The home page of the program on the internet:"}) {
        SCOPED_TRACE(webLabel);
        pack.sections[CLanguage::AboutDialog][3] = webLabel;
        CAboutDlg about(&pack);
        Show(about);
        const int middle = about.width() / 2;
        for (auto [label, link, rect] : {std::tuple{about.webLabel, about.webLink, about.webLinkRect},
                                         std::tuple{about.mailLabel, about.mailLink, about.mailLinkRect}}) {
            // The link starts at the pixel right after the label: no gap and no overlap.
            EXPECT_EQ(label->geometry().right() + 1, link->geometry().left());
            // One pixel of slack allows for the integer halving in RowMiddle and in the dialog
            // width.
            EXPECT_LE(std::abs(RowMiddle(label, link) - middle), 1);
            // The label is sized for its text plus one space, and that space is the gap before the
            // link.
            EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text() + ' '));
            EXPECT_EQ(link->width(), QFontMetrics(about.linkFont).horizontalAdvance(link->text()));
            EXPECT_EQ(rect, link->geometry());
            EXPECT_TRUE(link->font().underline());
            EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        }
        EXPECT_EQ(about.webLink->text(), productinfo::webHost.toString());
        EXPECT_EQ(about.mailLink->text(), productinfo::supportMail.toString());
        EXPECT_GT(about.webLink->x(), previousLinkLeft);
        previousLinkLeft = about.webLink->x();
    }
    // Building and showing the dialog must open nothing.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkDialogs, PackTextsAreShownAsTheyAreNotAsMarkup)
{
    pack.sections[CLanguage::AboutDialog][3] = "<b>Web</b> site:";
    pack.sections[CLanguage::DonateDialog][2] = "<h1>Please</h1> support us.";
    CAboutDlg about(&pack);
    CDonateDlg donate(&pack);
    Show(about);
    Show(donate);
    // Taken for markup, the tags would vanish and the label would need less
    // room than its text measures.
    EXPECT_GE(about.webLabel->sizeHint().width(),
              about.webLabel->fontMetrics().horizontalAdvance(about.webLabel->text()));
    // The Donate text is checked by its format rather than by its size.
    EXPECT_EQ(donate.text->textFormat(), Qt::PlainText);
}

TEST_F(LinkDialogs, AboutOpensALinkWhenTheButtonIsReleasedOverIt)
{
    CAboutDlg about(&pack);
    Show(about);
    const QPoint web = about.webLinkRect.center();
    const QPoint mail = about.mailLinkRect.center();
    const QPoint onLabel = about.webLabel->geometry().center();
    // The trailing space of the label: between its text and the link.
    const QPoint inGap(about.webLabel->geometry().right() - 1, web.y());
    const QPoint empty(5, 5);
    struct Click {
        const char* name;
        QPoint press;
        QPoint release;
        QStringList expected;
    };
    const Click clicks[] = {
        {"web link", web, web, {webAddress}},
        {"mail link", mail, mail, {mailAddress}},
        {"label", onLabel, onLabel, {}},
        {"gap", inGap, inGap, {}},
        {"empty area", empty, empty, {}},
        {"pressed on link, released elsewhere", web, empty, {}},
        {"pressed elsewhere, released on link", empty, mail, {mailAddress}},
    };
    // Each click checks both halves: a press never opens anything, and only the place of the
    // release decides. So a press elsewhere that is released on the mail link still opens it.
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        opened.clear();
        QTest::mousePress(&about, Qt::LeftButton, {}, click.press);
        EXPECT_TRUE(opened.isEmpty());
        QTest::mouseRelease(&about, Qt::LeftButton, {}, click.release);
        EXPECT_EQ(opened, click.expected);
    }
}

TEST_F(LinkDialogs, HandCursorFollowsTheHitAreas)
{
    CAboutDlg about(&pack);
    CDonateDlg donate(&pack);
    Show(about);
    Show(donate);
    // Near the left end of the second offer line, away from its centred text, where the hit area
    // still counts.
    const QPoint lineEnd(donate.offerRects[1].left() + 1, donate.offerRects[1].center().y());
    struct Step {
        QWidget* dialog;
        QPoint pos;
        bool overLink;
    };
    const Step steps[] = {
        {&about, about.webLinkRect.center(), true},
        {&about, about.webLabel->geometry().center(), false},
        {&about, about.mailLinkRect.topLeft(), true},
        {&about, {2, 2}, false},
        {&donate, lineEnd, true},
        {&donate, donate.text->geometry().center(), false},
    };
    for (const Step& step : steps) {
        Move(*step.dialog, step.pos);
        // The move updates the overLink flag of CLinkDialog, which both dialogs are read as.
        const auto* links = static_cast<CLinkDialog*>(step.dialog);
        EXPECT_EQ(links->overLink, step.overLink) << step.pos.x() << "," << step.pos.y();
        EXPECT_EQ(step.dialog->cursor().shape(), step.overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

TEST_F(LinkDialogs, DonateOpensAnOfferOnPressAnywhereOnItsLine)
{
    CDonateDlg donate(&pack);
    Show(donate);
    EXPECT_EQ(donate.windowTitle(), "Donate");
    EXPECT_EQ(donate.okButton->text(), "Close");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The hit rectangle of each offer is its label's whole geometry, the full line.
        EXPECT_EQ(donate.offerRects[i], donate.offers[i]->geometry());
        opened.clear();
        // Near the left end of the line, well outside the centred text.
        const QPoint lineStart(donate.offerRects[i].left() + 1, donate.offerRects[i].center().y());
        // Unlike About, Donate opens on the press; the release must not open the offer a second
        // time.
        QTest::mousePress(&donate, Qt::LeftButton, {}, lineStart);
        EXPECT_EQ(opened, QStringList{productinfo::offerAddresses[i].toString()});
        QTest::mouseRelease(&donate, Qt::LeftButton, {}, lineStart);
        EXPECT_EQ(opened.size(), 1);
    }
    opened.clear();
    // Neither the explanatory text nor the margin left of the offer lines is a hit area.
    QTest::mousePress(&donate, Qt::LeftButton, {}, donate.text->geometry().center());
    QTest::mousePress(&donate, Qt::LeftButton, {}, QPoint(2, donate.offerRects[0].center().y()));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkDialogs, AboutDonateButtonOpensTheDonateDialogOnTop)
{
    CAboutDlg about(&pack);
    Show(about);
    struct Seen {
        bool donate = false;
        QWidget* parent = nullptr;
        QString title;
    } seen;
    // Closes the donate dialog once its modal run has started.
    std::function<void(int)> closeDonate = [&](int triesLeft) {
        if (auto* donate = dynamic_cast<CDonateDlg*>(QApplication::activeModalWidget())) {
            seen = {true, donate->parentWidget(), donate->windowTitle()};
            donate->reject();
        } else if (triesLeft > 0) {
            // Retries every 10 ms, at most 200 more times, in case the modal run has not begun
            // yet.
            QTimer::singleShot(10, [&, triesLeft] { closeDonate(triesLeft - 1); });
        }
    };
    // The first try is queued before the click, so it runs inside the event loop the modal dialog
    // starts; click() then returns once the dialog is rejected.
    QTimer::singleShot(0, [&] { closeDonate(200); });
    about.donateButton->click();
    EXPECT_TRUE(seen.donate);
    // The Donate dialog must be a child of About and must leave About open.
    EXPECT_EQ(seen.parent, &about);
    EXPECT_EQ(seen.title, "Donate");
    EXPECT_TRUE(about.isVisible());
}

TEST_F(LinkDialogs, TooFewLinesAppliesThoseThereAndSkipsTheLinks)
{
    // Four lines in each section keep the web label and the first offer but drop the mail label
    // and the rest.
    pack.sections[CLanguage::AboutDialog].resize(4);
    pack.sections[CLanguage::DonateDialog].resize(4);
    CAboutDlg about(&pack);
    CDonateDlg donate(&pack);
    Show(about);
    Show(donate);
    // Each dialog reports its short section with one message box and is still built.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith("An invalid argument was encountered.")) << boxes[0].text.toStdString();
    EXPECT_EQ(about.webLabel->text(), "Web site:");
    EXPECT_TRUE(about.mailLabel->text().isEmpty());
    EXPECT_TRUE(about.webLink->text().isEmpty());
    EXPECT_EQ(donate.offers[0]->text(), "Offer one");
    EXPECT_TRUE(donate.offers[1]->text().isEmpty());

    // Without their lines the links have no hit areas, so clicks where they would be open nothing.
    QTest::mouseClick(&about, Qt::LeftButton, {}, about.webLink->geometry().center());
    QTest::mousePress(&donate, Qt::LeftButton, {}, donate.offers[0]->geometry().center());
    EXPECT_TRUE(opened.isEmpty());
}
