#include "skin/CPanelMenu.h"
#include "gui/Modal.h"

#include "SkinFixture.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Records the rectangle of every paint the strip receives, in order.
class PaintLog : public QObject {
public:
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

class PanelMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(500, 100);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        Build(skin.Folder());
    }

    void Build(const QString& folder)
    {
        menu.folder = folder;
        menu.font = QApplication::font();
        menu.font.setWeight(QFont::Bold);
        menu.Create(&parent);
        parent.Listen(menu);
        menu.setGeometry(0, 0, 500, 20);
        for (int i = 0; i < 4; ++i) {
            QAction* action = popups[i].addAction("command");
            action->setData(104 + i);
            menu.AddItem(captions[i], &popups[i]);
        }
        modal::SetPopupHook([this](QMenu& popup, const QPoint& at) {
            opened.push_back({&popup, at});
            return onPopup ? onPopup(popup) : nullptr;
        });
        menu.installEventFilter(&paints);
        menu.repaint();
        paints.rects.clear();
    }

    // What the window shows at a point of the strip: the strip paints into
    // the window's backing store, which the offscreen platform keeps as an image.
    QRgb Shown(QPoint p) const
    {
        auto* image = static_cast<QImage*>(parent.backingStore()->paintDevice());
        return image->pixel(menu.mapTo(&parent, p));
    }
    // A point in item i's background, left of its caption.
    QPoint Background(int i) const { return menu.ItemRect(i).topLeft() + QPoint(2, 1); }

    void Click(int item)
    {
        const QPoint p = menu.ItemRect(item).center();
        QTest::mousePress(&menu, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&menu, Qt::LeftButton, Qt::NoModifier, p);
    }

    struct Opened {
        QMenu* popup;
        QPoint at;
    };

    const QString captions[4] = {"&Channels", "View", "&&Options", "Help"};
    SolidSkin skin;
    RecordingParent parent; // declared before the strip: it outlives its child
    QMenu popups[4];
    CPanelMenu menu;
    PaintLog paints;
    std::vector<Opened> opened;
    std::function<QAction*(QMenu&)> onPopup;
};

TEST_F(PanelMenuTest, ItemsAreCaptionWidthPlus16EdgeToEdge)
{
    const QFontMetrics metrics(menu.font);
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        // The caption is measured as given: a "&" widens the item.
        const int w = metrics.horizontalAdvance(captions[i]) + 16;
        EXPECT_EQ(menu.ItemRect(i), QRect(left, 0, w, 20)) << i;
        left += w;
    }
    EXPECT_GT(menu.ItemRect(0).width(), metrics.horizontalAdvance("Channels") + 16);
}

TEST_F(PanelMenuTest, HoverRepaintsEachChangedItemAtOnceInIndexOrder)
{
    const QRgb normal = SolidSkin::Colour("Menu1.png");
    const QRgb lit = SolidSkin::Colour("Menu2.png");

    pointer::Move(menu, menu.ItemRect(1).center());
    EXPECT_EQ(paints.rects, (std::vector<QRect>{menu.ItemRect(1)}));
    EXPECT_EQ(Shown(Background(1)), lit);

    paints.rects.clear();
    pointer::Move(menu, menu.ItemRect(2).center());
    EXPECT_EQ(paints.rects, (std::vector<QRect>{menu.ItemRect(1), menu.ItemRect(2)}));
    EXPECT_EQ(Shown(Background(1)), normal);
    EXPECT_EQ(Shown(Background(2)), lit);

    paints.rects.clear();
    pointer::Move(menu, menu.ItemRect(2).center() + QPoint(1, 0));
    EXPECT_TRUE(paints.rects.empty()) << "no change, no paint";

    // A full repaint draws every item plain, even the one under the pointer.
    menu.repaint();
    EXPECT_EQ(Shown(Background(2)), normal);
    EXPECT_TRUE(menu.IsHighlighted(2));

    paints.rects.clear();
    pointer::Leave(menu);
    EXPECT_EQ(paints.rects, (std::vector<QRect>{menu.ItemRect(2)}));
    EXPECT_FALSE(menu.IsHighlighted(2));
}

TEST_F(PanelMenuTest, PopupOpensBelowTheItemAndHoverStaysStillWhileItRuns)
{
    std::vector<bool> highlightedDuringPopup;
    onPopup = [&](QMenu&) -> QAction* {
        pointer::Move(menu, menu.ItemRect(3).center());
        pointer::Leave(menu);
        for (int i = 0; i < 4; ++i)
            highlightedDuringPopup.push_back(menu.IsHighlighted(i));
        return nullptr;
    };
    Click(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].popup, &popups[1]);
    EXPECT_EQ(opened[0].at, menu.mapToGlobal(QPoint(menu.ItemRect(1).left(), 20)));
    EXPECT_EQ(highlightedDuringPopup, (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(menu.IsHighlighted(1)) << "stays lit until the pointer moves";

    pointer::Move(menu, menu.ItemRect(3).center());
    EXPECT_FALSE(menu.IsHighlighted(1));
    EXPECT_TRUE(menu.IsHighlighted(3));
}

TEST_F(PanelMenuTest, ClickOnTheCaptionOfTheOpenMenuClosesItWithoutReopening)
{
    Click(0);
    Click(0); // the click that closed the popup
    EXPECT_EQ(opened.size(), 1u);
    Click(0);
    EXPECT_EQ(opened.size(), 2u) << "the next click opens it again";
    Click(1);
    EXPECT_EQ(opened.size(), 3u) << "another caption opens at once";
    pointer::Move(menu, menu.ItemRect(1).center());
    Click(1);
    EXPECT_EQ(opened.size(), 4u) << "a pointer move forgets the last opened menu";
}

TEST_F(PanelMenuTest, ChosenCommandGoesToTheParent)
{
    QAction unnumbered("no number");
    QAction* answers[] = {popups[2].actions().first(), nullptr, &unnumbered};
    for (QAction* answer : answers) {
        onPopup = [answer](QMenu&) { return answer; };
        pointer::Move(menu, QPoint(499, 10));
        Click(2);
    }
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(parent.commands, std::vector<int>{106});
}

TEST_F(PanelMenuTest, AfterRemoveAllTheStripShowsOnlyItsBackgroundAndIgnoresClicks)
{
    menu.RemoveAll();
    EXPECT_EQ(menu.ItemCount(), 0);
    QTest::mousePress(&menu, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(opened.empty());

    menu.repaint();
    for (int x = 0; x < 500; ++x)
        ASSERT_EQ(Shown(QPoint(x, 8)), SolidSkin::Colour("Menu1.png")) << x;

    menu.AddItem("Again", &popups[0]);
    EXPECT_EQ(menu.ItemRect(0).left(), 0);
}

// The popups run for real. A press outside an open popup reaches the popup
// itself, as the window system delivers it while the popup holds the pointer;
// the popup closes and the strip never sees that press as its own.
class PanelMenuRealPopup : public PanelMenuTest {
protected:
    void SetUp() override
    {
        PanelMenuTest::SetUp();
        modal::SetPopupHook([this](QMenu& popup, const QPoint& at) { return OpenAndClose(popup, at); });
    }

    // Runs the real popup, closed by a press as `closeAt` says.
    QAction* OpenAndClose(QMenu& popup, const QPoint& at)
    {
        opened.push_back({&popup, at});
        QTimer::singleShot(0, &popup, [this, &popup] { CloseByPressAt(popup); });
        return modal::RunPopupForReal(popup, at);
    }

    // Presses where the next entry of `closeAt` says (a point of the
    // parent window), or in the video area below the strip.
    void CloseByPressAt(QMenu& popup)
    {
        QPoint at(250, 70);
        if (!closeAt.empty()) {
            at = closeAt.front();
            closeAt.pop_front();
        }
        ASSERT_TRUE(popup.isVisible());
        lastPress = parent.mapToGlobal(at);
        ++lastTimestamp;
        PressAt(popup, lastPress, lastTimestamp);
    }

    static void PressAt(QWidget& widget, QPoint global, quint64 timestamp)
    {
        QMouseEvent press(QEvent::MouseButtonPress, widget.mapFromGlobal(global), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(timestamp);
        QApplication::sendEvent(&widget, &press);
    }

    QPoint Caption(int item) const { return menu.ItemRect(item).center(); }
    std::vector<QMenu*> OpenedPopups() const
    {
        std::vector<QMenu*> menus;
        for (const Opened& o : opened)
            menus.push_back(o.popup);
        return menus;
    }

    std::deque<QPoint> closeAt;
    QPoint lastPress;
    quint64 lastTimestamp = 1000000;
};

TEST_F(PanelMenuRealPopup, PressOnTheOpenMenusCaptionClosesItAndTheNextClickOpensIt)
{
    closeAt = {Caption(1)};
    Click(1);
    EXPECT_EQ(OpenedPopups(), std::vector<QMenu*>{&popups[1]});
    EXPECT_FALSE(popups[1].isVisible());

    Click(1); // no pointer move in between
    EXPECT_EQ(OpenedPopups(), (std::vector<QMenu*>{&popups[1], &popups[1]}));
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(PanelMenuRealPopup, PressOnAnotherCaptionClosesTheMenuAndOpensThatOne)
{
    closeAt = {Caption(3), Caption(0)};
    Click(1);
    EXPECT_EQ(OpenedPopups(), (std::vector<QMenu*>{&popups[1], &popups[3], &popups[0]}));
    EXPECT_EQ(opened[1].at, menu.mapToGlobal(QPoint(menu.ItemRect(3).left(), 20)));
    for (QMenu& popup : popups)
        EXPECT_FALSE(popup.isVisible());
}

TEST_F(PanelMenuRealPopup, PressOutsideTheStripOnlyClosesTheMenu)
{
    Click(2);
    EXPECT_EQ(opened.size(), 1u);
    // The strip has not seen the pointer move: the first click on the same
    // caption only forgets the menu, the second opens it.
    Click(2);
    EXPECT_EQ(opened.size(), 1u);
    Click(2);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(PanelMenuRealPopup, TheClosingPressDeliveredAgainIsIgnored)
{
    // Some platforms hand the closing press to the window under the pointer
    // as well, with the same time stamp, after the popup is gone.
    closeAt = {Caption(2)};
    bool replayed = false;
    modal::SetPopupHook([&](QMenu& popup, const QPoint& at) {
        QAction* chosen = OpenAndClose(popup, at);
        if (!replayed) {
            replayed = true;
            // Delivered while the next popup is already open.
            QTimer::singleShot(0, &menu, [&] {
                QWidget* popupOpen = QApplication::activePopupWidget();
                PressAt(popupOpen ? *popupOpen : static_cast<QWidget&>(menu), lastPress, lastTimestamp);
            });
        }
        return chosen;
    });
    Click(0);
    EXPECT_EQ(OpenedPopups(), (std::vector<QMenu*>{&popups[0], &popups[2]}));
}

TEST(PanelMenuWithoutSkin, CaptionsShowOverTheWindowColour)
{
    RecordingParent parent;
    parent.resize(300, 40);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QMenu popup;
    CPanelMenu menu;
    menu.folder = "/nonexistent/";
    menu.Create(&parent);
    menu.setGeometry(0, 0, 300, 20);
    menu.AddItem("Channels", &popup);
    menu.repaint();
    const QImage shown = menu.grab().toImage();
    EXPECT_EQ(shown.pixel(2, 2), menu.palette().color(QPalette::Base).rgb());
    bool caption = false;
    for (int x = 8; x < menu.ItemRect(0).right(); ++x)
        for (int y = 3; y < 20; ++y)
            caption = caption || shown.pixel(x, y) != shown.pixel(2, 2);
    EXPECT_TRUE(caption);
}

} // namespace

// Runs in the ctest entries started with QT_SCALE_FACTOR=2.
TEST(SkinHiDpi, MenuStripUsesTheDoubleSizePictureWithTheSameLogicalGeometry)
{
    QWidget parent;
    parent.resize(500, 100);
    parent.show();
    if (parent.devicePixelRatioF() < 1.5)
        GTEST_SKIP() << "device pixel ratio " << parent.devicePixelRatioF()
                     << "; run with QT_SCALE_FACTOR=2 to check the 2x pictures";
    SolidSkin skin;
    skin.AddDoubleSize();
    CPanelMenu menu;
    menu.folder = skin.Folder();
    menu.font = QApplication::font();
    menu.Create(&parent);
    menu.setGeometry(0, 0, 500, 20);
    QMenu popup;
    menu.AddItem("File", &popup);

    const QImage shown = menu.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(1000, 40));
    const QPoint background = (menu.ItemRect(0).topLeft() + QPoint(2, 1)) * 2;
    // The strip stretches its picture sideways, so smoothing may shift a
    // colour by a step or two; the rows of the 2x picture stay apart.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4
               && std::abs(qBlue(a) - qBlue(b)) <= 4;
    };
    EXPECT_TRUE(near(shown.pixel(background), SolidSkin::Colour("Menu1.png")));
    EXPECT_TRUE(near(shown.pixel(background + QPoint(0, 1)), SolidSkin::DoubleSizeStripe()));
}
