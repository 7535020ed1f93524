/*
 * Checks how large the pictures for the video view are. RenderSize scales the area by the device
 * pixel ratio and holds each side within the screen scaled the same way. A live player whose view
 * is made four times the size of its screen must then receive frames no larger than that screen.
 */
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/Eventually.h"
#include "support/PlayerInWindow.h"
#include "support/QtPrinters.h"
#include "support/ServedMedia.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct RenderCase {
    QSize area;
    qreal ratio;
    QSize screen;
    QSize rendered;
};

TEST(VideoRenderSize, IsTheVideoAreaHeldWithinItsScreenInDevicePixels)
{
    const RenderCase cases[] = {
        {QSize(640, 480), 1.0, QSize(1280, 800), QSize(640, 480)},
        {QSize(640, 480), 2.0, QSize(1280, 800), QSize(1280, 960)},
        {QSize(1280, 800), 1.0, QSize(1280, 800), QSize(1280, 800)},
        {QSize(32767, 32767), 1.0, QSize(1280, 800), QSize(1280, 800)},
        {QSize(32767, 32767), 1.5, QSize(1280, 800), QSize(1920, 1200)},
        {QSize(2000, 300), 1.0, QSize(1280, 800), QSize(1280, 300)},
        {QSize(0, 0), 1.0, QSize(1280, 800), QSize(0, 0)},
    };
    // Each side is clamped on its own: 2000x300 at ratio 1 on a 1280x800 screen gives 1280x300,
    // and 32767x32767 at 1.5 gives 1280x800 times 1.5, which is 1920x1200.
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.area) + " at " + std::to_string(c.ratio));
        EXPECT_EQ(VideoWidget::RenderSize(c.area, c.ratio, c.screen), c.rendered);
    }
}

// A video area larger than the screen (a window placed too large) gets
// pictures of the screen's size, not of its own.
TEST(VideoAreaSize, AVideoAreaLargerThanItsScreenGetsPicturesNoLargerThanTheScreen)
{
    ServedMedia server;
    if (!server.Start())
        GTEST_SKIP() << "ffmpeg could not make the test video";
    PlayerInWindow w(QSize(320, 240));
    VideoWidget* video = w.view;
    PlayerSession& player = w.player;
    ASSERT_TRUE(player.Create());
    player.OpenUrl(server.Url("pattern.ts"));
    // Frames first match the 320x240 view in device pixels, before the view is enlarged.
    ASSERT_EVENTUALLY_EQ(video->Frame().size(), QSize(320, 240) * video->devicePixelRatioF(), 20000);

    const QSize screen = video->screen()->size();
    video->setGeometry(0, 0, screen.width() * 4, screen.height() * 4);
    const QSize expected = screen * video->devicePixelRatioF();
    ASSERT_EVENTUALLY_EQ(video->Frame().size(), expected, 5000);
    player.Close();
}

} // namespace
