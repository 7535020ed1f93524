#include "BrowserFixture.h"

#include "platform/Folders.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using BrowserBars = BrowserFixture;

// Every shipped pack, chosen while the browser runs, at the smallest width
// and at the first-start width: each button of the shown bars lies whole
// inside its bar and is as wide as its image and text need, and the bars lie
// inside the window without overlap.
TEST_F(BrowserBars, EveryButtonStaysWholeInEveryPackDownToTheSmallestWidth)
{
    const QStringList packs =
        QDir(QStringLiteral(ORVANTIX_PROGRAM_DIR "/Languages")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(packs.size(), 6);
    Open();
    for (const QString& name : packs) {
        pack.Clear();
        ASSERT_TRUE(pack.Load(name)) << name.toStdString();
        browser->RefreshTexts();
        for (int width : {browser->minimumSize().width(), 209}) {
            browser->resize(width, 474);
            ASSERT_EQ(browser->width(), width);
            for (int tab : {0, 1}) {
                SCOPED_TRACE(testing::Message() << name.toStdString() << ", width " << width << ", tab " << tab);
                browser->Tabs()->setCurrentIndex(tab);
                QToolBar* play = browser->Bar(CChannelDlg::IDC_PLAY_BAR);
                QToolBar* beside = browser->Bar(tab == 0 ? CChannelDlg::IDC_ADD_BAR : CChannelDlg::IDC_FAVORITES_BAR);
                EXPECT_GE(beside->geometry().left(), BrowserLayout::leftMargin);
                EXPECT_LE(beside->geometry().right(), play->geometry().left() - 1) << "no overlap";
                EXPECT_LE(play->geometry().right(), browser->width() - 1);
                for (QToolBar* bar : {play, beside}) {
                    ASSERT_TRUE(bar->isVisible());
                    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
                        if (button->objectName() == "qt_toolbar_ext_button")
                            continue; // the bar's own overflow arrow, hidden while everything fits
                        SCOPED_TRACE(button->objectName().toStdString());
                        EXPECT_TRUE(button->isVisible());
                        EXPECT_TRUE(bar->rect().contains(button->geometry()))
                            << testing::PrintToString(button->geometry());
                        EXPECT_GE(button->width(), button->sizeHint().width());
                        EXPECT_FALSE(button->toolTip().isEmpty());
                    }
                }
            }
        }
    }
}

struct BarCase {
    int cx;
    bool playText;
};

// Play keeps its text while it leaves room for the wider bar beside it (on
// either tab), and the smallest width holds the image-only Play beside it.
TEST(BrowserLayoutBars, PlayGivesUpItsTextOnlyWhereTheBarBesideItWouldBeCut)
{
    const BrowserLayout::BarWidths widths{103, 32, 128, 32};
    for (const BarCase& c : {BarCase{400, true}, BarCase{235, true}, BarCase{234, false}, BarCase{164, false}}) {
        SCOPED_TRACE(c.cx);
        const BrowserLayout layout = BrowserLayout::Compute(c.cx, 300, widths);
        EXPECT_EQ(layout.playText, c.playText);
        EXPECT_GE(layout.favoritesBar.left(), BrowserLayout::leftMargin);
        EXPECT_EQ(layout.favoritesBar.right() + 1, layout.playBar.left());
        EXPECT_EQ(layout.playBar.right(), c.cx - 1);
    }
    EXPECT_EQ(BrowserLayout::MinimumSize(widths), QSize(164, 120));
    EXPECT_EQ(BrowserLayout::MinimumSize(widths, 24), QSize(164, 146)) << "taller by the search field and its gap";
    EXPECT_EQ(BrowserLayout::MinimumSize(BrowserLayout::BarWidths{20, 10, 40, 10}), BrowserLayout::smallestSize);
}

struct SearchRoomCase {
    int searchHeight;
    QRect search;
    QRect tabs;
    QRect view;
};

// The search field's room comes off the top: the tabs and the view move
// down by it and the view is shorter by it; the bars stay at the bottom.
TEST(BrowserLayoutBars, TheSearchFieldTakesItsRoomFromTheTop)
{
    const BrowserLayout::BarWidths widths{103, 32, 128, 32};
    for (const SearchRoomCase& c : {SearchRoomCase{0, QRect(), QRect(2, 4, 196, 30), QRect(2, 25, 196, 240)},
                                    SearchRoomCase{24, QRect(2, 4, 196, 24), QRect(2, 30, 196, 30),
                                                   QRect(2, 51, 196, 214)}}) {
        SCOPED_TRACE(c.searchHeight);
        const BrowserLayout layout = BrowserLayout::Compute(200, 300, widths, c.searchHeight);
        EXPECT_EQ(layout.search, c.search);
        EXPECT_EQ(layout.tabs, c.tabs);
        EXPECT_EQ(layout.view, c.view);
        EXPECT_EQ(layout.playBar, BrowserLayout::Compute(200, 300, widths).playBar);
    }
}

} // namespace
