#include "player/PlayerSession.h"
#include "player/VideoRenderer.h"
#include "player/VideoWidget.h"
#include "player/XShmPresenter.h"
#include "support/Eventually.h"
#include "support/PlayerInWindow.h"
#include "support/ServedMedia.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// What the X server shows of `widget`'s window (not what Qt last painted).
QImage OnScreen(QWidget* widget)
{
    return widget->screen()->grabWindow(widget->winId()).toImage();
}

bool Near(QColor c, QColor want) { return std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 && std::abs(c.blue() - want.blue()) < 60; }

bool IsX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

TEST(XShmPresentationChoice, ElsewhereTheViewPaintsTheFrames)
{
    if (IsX11())
        GTEST_SKIP() << "on X11 the shared-memory path is checked by XShmPresentation.*";
    QString reason;
    EXPECT_EQ(XShmPresenter::Create(&reason), nullptr);
    EXPECT_TRUE(reason.contains("not on X11")) << reason.toStdString();
}

// An X server without MIT-SHM (the x11-noshm.* test entry starts one): the
// player falls back to frames painted by the view, and still shows them.
TEST(XShmPresentationChoice, WithoutSharedMemoryTheViewPaintsTheFrames)
{
    if (!IsX11())
        GTEST_SKIP() << "needs an X server";
    QString reason;
    if (XShmPresenter::Create(&reason))
        GTEST_SKIP() << "this X server offers MIT-SHM (the x11-noshm.* test entry runs one without)";
    EXPECT_TRUE(reason.contains("MIT-SHM")) << reason.toStdString();
    ServedMedia server;
    if (!server.Start())
        GTEST_SKIP() << "ffmpeg could not make the test video";

    PlayerInWindow w(QSize(320, 240));
    ASSERT_TRUE(w.player.Create());
    EXPECT_FALSE(w.view->PresentsDirectly());
    w.player.OpenUrl(server.Url("pattern.ts"));
    ASSERT_EVENTUALLY(w.player.get_playState() == PlayState::Playing, 20000);
    ASSERT_EVENTUALLY(!w.view->Frame().isNull() && Near(OnScreen(w.view).pixelColor(80, 120), Qt::red), 5000);
    w.player.Close();
}

// The presenter alone, with pictures of one colour, on a window of its own.
class XShmPresenterOnWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IsX11())
            GTEST_SKIP() << "needs an X server (the x11.* test entry runs this on a virtual X screen)";
        QString reason;
        presenter = XShmPresenter::Create(&reason);
        ASSERT_NE(presenter, nullptr) << reason.toStdString();
        window.setAttribute(Qt::WA_NativeWindow);
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(presenter->SetWindow(uint32_t(window.winId()), window.size() * window.devicePixelRatioF()));
    }
    void Show(QSize size, uint32_t pixel)
    {
        const XShmPresenter::Target target = presenter->BeginFrame(size);
        ASSERT_NE(target.pixels, nullptr);
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(target.pixels + size_t(y) * target.stride);
            std::fill(row, row + size.width(), pixel);
        }
        presenter->Present();
    }
    QColor At(int x, int y) { return OnScreen(&window).pixelColor(x, y); }

    QWidget window;
    std::shared_ptr<XShmPresenter> presenter;
};

TEST_F(XShmPresenterOnWindow, ShowsPicturesOnlyWhileNotBlankAndBlackAroundThem)
{
    // Blank at first: a picture rendered meanwhile (the tail of a stopped
    // stream) stays off the window.
    Show({200, 100}, 0x00ff00);
    presenter->Redraw();
    ASSERT_EVENTUALLY(Near(At(100, 50), Qt::black), 2000);
    EXPECT_FALSE(presenter->ShowsPicture());

    presenter->SetBlank(false);
    Show({200, 100}, 0x00ff00);
    ASSERT_EVENTUALLY(Near(At(100, 50), Qt::green), 2000);
    EXPECT_TRUE(presenter->ShowsPicture());

    // Double-buffered: the next picture is in the other buffer, and an
    // expose draws the last one again.
    Show({200, 100}, 0x0000ff);
    ASSERT_EVENTUALLY(Near(At(100, 50), Qt::blue), 2000);
    presenter->Redraw();
    ASSERT_EVENTUALLY(Near(At(100, 50), Qt::blue), 2000);

    // The window grew before a picture of its new size came: black beside
    // and below the old one.
    window.resize(300, 150);
    presenter->SetWindowSize(window.size() * window.devicePixelRatioF());
    ASSERT_EVENTUALLY(window.size() == QSize(300, 150), 2000);
    presenter->Redraw();
    ASSERT_EVENTUALLY(Near(At(250, 50), Qt::black) && Near(At(100, 125), Qt::black) && Near(At(100, 50), Qt::blue), 2000);

    presenter->SetBlank(true);
    ASSERT_EVENTUALLY(Near(At(100, 50), Qt::black), 2000);
    Show({300, 150}, 0xff0000);
    presenter->Redraw();
    EXPECT_TRUE(Near(At(100, 50), Qt::black));
}

TEST_F(XShmPresenterOnWindow, AWindowGoneMeanwhileIsNoFault)
{
    presenter->SetBlank(false);
    presenter->SetWindow(0, {});
    Show({200, 100}, 0xff0000);
    presenter->Redraw();
    // The window destroyed behind the presenter's back: the server refuses
    // the pictures, and the presenter goes on.
    struct Doomed : QWidget {
        using QWidget::destroy;
    } doomed;
    doomed.setAttribute(Qt::WA_NativeWindow);
    doomed.resize(50, 50);
    doomed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&doomed));
    ASSERT_TRUE(presenter->SetWindow(uint32_t(doomed.winId()), {50, 50}));
    doomed.destroy();
    Show({50, 50}, 0xff0000);
    Show({50, 50}, 0x00ff00);
    ASSERT_TRUE(presenter->SetWindow(uint32_t(window.winId()), {200, 100}));
    Show({200, 100}, 0x00ff00);
    ASSERT_EVENTUALLY(Near(At(100, 50), Qt::green), 2000);
}

// The player on X11: software frames go through X shared memory, with no
// frame buffers of the view's, in and out of full screen, with black bars
// beside a picture narrower than the view, and black after stop.
TEST(XShmPresentation, ShowsTheStreamInAndOutOfFullScreenAndBlackAfterStop)
{
    if (!IsX11())
        GTEST_SKIP() << "needs an X server (the x11.* test entry runs this on a virtual X screen)";
    ServedMedia server;
    if (!server.Start())
        GTEST_SKIP() << "ffmpeg could not make the test video";

    PlayerInWindow w(QSize(480, 240));
    QWidget& host = w.host;
    VideoWidget* view = w.view;
    PlayerSession& player = w.player;
    ASSERT_TRUE(player.Create());
    ASSERT_TRUE(view->PresentsDirectly());
    // A sibling stays a widget without a window of its own.
    QWidget sibling(&host);
    sibling.setGeometry(0, 0, 10, 10);
    sibling.show();
    EXPECT_EQ(sibling.internalWinId(), 0u);

    VideoRenderer::PeakFrameBuffersForTesting(true);
    QSignalSpy shown(view, &VideoWidget::frameShown);
    player.OpenUrl(server.Url("pattern.ts"));
    ASSERT_EVENTUALLY(player.get_playState() == PlayState::Playing, 20000);
    EXPECT_GE(player.MsToFirstFrame(), 0);

    // The 320x240 pattern, red on the left and blue on the right, in the
    // middle of a 480x240 view.
    auto showsThePattern = [view] {
        const QImage picture = OnScreen(view);
        const int w = picture.width(), h = picture.height();
        if (w < 8 || h < 8)
            return false;
        const int pictureWidth = h * 4 / 3;
        const int bar = (w - pictureWidth) / 2;
        return Near(picture.pixelColor(bar + pictureWidth / 4, h / 2), Qt::red)
            && Near(picture.pixelColor(bar + pictureWidth * 3 / 4, h / 2), Qt::blue)
            && (bar < 8 || Near(picture.pixelColor(bar / 2, h / 2), Qt::black));
    };
    auto isBlack = [view] {
        const QImage picture = OnScreen(view);
        return !picture.isNull() && Near(picture.pixelColor(picture.width() / 3, picture.height() / 2), Qt::black)
            && Near(picture.pixelColor(picture.width() * 2 / 3, picture.height() / 2), Qt::black);
    };
    ASSERT_EVENTUALLY(showsThePattern(), 5000);

    view->SetFullScreen(true);
    ASSERT_EVENTUALLY(view->isFullScreen() && view->isWindow(), 5000);
    const qint64 shownBefore = shown.count();
    ASSERT_EVENTUALLY(shown.count() > shownBefore + 2 && showsThePattern(), 5000);
    view->SetFullScreen(false);
    EXPECT_EQ(view->parentWidget(), &host);
    ASSERT_EVENTUALLY(view->size() == QSize(480, 240), 5000);
    const qint64 shownInFullScreen = shown.count();
    ASSERT_EVENTUALLY(shown.count() > shownInFullScreen + 2 && showsThePattern(), 5000);
    EXPECT_EQ(VideoRenderer::PeakFrameBuffersForTesting(), 0) << "frames were rendered into images for the view";

    player.stop();
    ASSERT_EVENTUALLY(player.get_playState() == PlayState::Stopped, 5000);
    ASSERT_EVENTUALLY(isBlack(), 5000);
    // Still black when the window is shown again.
    host.hide();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(200);
    EXPECT_TRUE(isBlack());
    player.Close();
    EXPECT_FALSE(view->PresentsDirectly());
}

// The view's window is the presenter's from the start, so Qt's window buffer
// never paints the video area; an engine with nothing to play renders no
// picture and holds no shared memory until the first stream.
TEST(XShmPresentation, TheViewIsTheEnginesBeforeItStartsAndAnIdleEngineHoldsNoPictures)
{
    if (!IsX11())
        GTEST_SKIP() << "needs an X server (the x11.* test entry runs this on a virtual X screen)";
    ServedMedia server;
    if (!server.Start())
        GTEST_SKIP() << "ffmpeg could not make the test video";

    PlayerInWindow w(QSize(320, 240), false);
    ASSERT_TRUE(w.view->PresentsDirectly());
    w.Show();
    ASSERT_EVENTUALLY(Near(OnScreen(w.view).pixelColor(160, 120), Qt::black), 5000);

    ASSERT_TRUE(w.player.Create());
    const std::shared_ptr<XShmPresenter> presenter = w.view->DirectPresenter();
    ASSERT_TRUE(presenter);
    QTest::qWait(300);
    EXPECT_FALSE(presenter->HoldsBuffers());

    w.player.OpenUrl(server.Url("pattern.ts"));
    ASSERT_EVENTUALLY(w.player.get_playState() == PlayState::Playing, 20000);
    ASSERT_EVENTUALLY(Near(OnScreen(w.view).pixelColor(80, 120), Qt::red), 5000);
    EXPECT_TRUE(presenter->HoldsBuffers());
    w.player.Close();
}

} // namespace
