/*
 * Tests how the video presentation is chosen and that the OpenGL one actually shows frames.
 * presentation::Decide is checked as a pure function of a forced setting and the OpenGL renderer
 * name. The window test forces OpenGL through ORVANTIX_VIDEO_PRESENTATION and plays a served
 * pattern clip. It then reads the GlVideoSurface framebuffer back in and out of full screen and
 * after stop.
 */
#include "player/GlVideoSurface.h"
#include "player/PlayerSession.h"
#include "player/Presentation.h"
#include "player/VideoWidget.h"
#include "support/Eventually.h"
#include "support/PlayerInWindow.h"
#include "support/ServedMedia.h"

#include <QOpenGLContext>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A forced value is matched ignoring case and surrounding spaces. Unset or unknown values fall
// back to the renderer name, where CPU rasterizers and an empty name give Software. Every choice
// must carry a reason.
TEST(PresentationChoice, OpenGLOnlyOnARealGpuUnlessForced)
{
    using presentation::Kind;
    const struct {
        const char* forced;
        const char* renderer;
        Kind kind;
    } cases[] = {
        {"", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", Kind::OpenGL},
        {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Kind::OpenGL},
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", Kind::Software},
        {"", "softpipe", Kind::Software},
        {"", "Software Rasterizer", Kind::Software},
        {"", "", Kind::Software}, // no context
        {"opengl", "", Kind::OpenGL},
        {" OpenGL ", "llvmpipe (LLVM 15.0.6, 256 bits)", Kind::OpenGL},
        {"software", "NVIDIA GeForce GTX 1080/PCIe/SSE2", Kind::Software},
        {"image", "NVIDIA GeForce GTX 1080/PCIe/SSE2", Kind::Software}, // software, painted by the view
        {"vulkan", "llvmpipe (LLVM 15.0.6, 256 bits)", Kind::Software}, // unknown: chosen as unset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forced) + " / " + c.renderer);
        const presentation::Choice choice = presentation::Decide(c.forced, c.renderer);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_FALSE(choice.reason.isEmpty());
    }
}

// Creating a bare context is enough to learn whether OpenGL is available here at all.
bool CanMakeOpenGLContext()
{
    QOpenGLContext context;
    return context.create();
}

// The OpenGL presentation, forced where OpenGL runs on the CPU: it shows the
// stream's picture, in and out of full screen, and leaves a black area
// after stop. Runs where an OpenGL context can be made (the
// gl.* test entry runs it on a virtual X screen).
TEST(GlPresentation, ShowsTheStreamInAndOutOfFullScreenAndBlackAfterStop)
{
    if (!CanMakeOpenGLContext())
        GTEST_SKIP() << "no OpenGL context can be made here (the gl.* test entry runs this on a virtual X screen)";
    ServedMedia server;
    if (!server.Start())
        GTEST_SKIP() << "ffmpeg could not make the test video";
    qputenv("ORVANTIX_VIDEO_PRESENTATION", "opengl");

    PlayerInWindow w(QSize(320, 240));
    QWidget& host = w.host;
    VideoWidget* view = w.view;
    PlayerSession& player = w.player;
    ASSERT_TRUE(player.Create());
    // Removed right after Create so the forced setting does not leak into later tests in the same
    // process; the view keeps the presentation it already chose, as the next check shows.
    qunsetenv("ORVANTIX_VIDEO_PRESENTATION");
    ASSERT_TRUE(view->PresentsWithOpenGL());
    auto* surface = view->findChild<GlVideoSurface*>();
    ASSERT_NE(surface, nullptr);

    QSignalSpy shown(view, &VideoWidget::frameShown);
    player.OpenUrl(server.Url("pattern.ts"));
    ASSERT_EVENTUALLY(player.get_playState() == PlayState::Playing, 20000);
    EXPECT_GE(player.MsToFirstFrame(), 0);

    // Red on the left, blue on the right.
    auto looksLikeThePattern = [surface] {
        const QImage picture = surface->grabFramebuffer();
        if (picture.isNull())
            return false;
        const QColor left = picture.pixelColor(picture.width() / 4, picture.height() / 2);
        const QColor right = picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2);
        // Sampled a quarter and three quarters across the middle row, with wide margins so scaling
        // and colour conversion still pass.
        return left.red() > 180 && left.blue() < 80 && right.blue() > 180 && right.red() < 80;
    };
    auto isBlack = [surface] {
        const QImage picture = surface->grabFramebuffer();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        return !picture.isNull() && middle.red() < 16 && middle.green() < 16 && middle.blue() < 16;
    };
    ASSERT_EVENTUALLY(looksLikeThePattern(), 5000);

    // In and out of full screen the picture goes on.
    view->SetFullScreen(true);
    // Full screen counts as reached only once the surface has been resized to match the
    // full-screen view.
    ASSERT_EVENTUALLY(surface->size() == view->size() && view->isFullScreen(), 5000);
    const qint64 shownBefore = shown.count();
    // More than two new frameShown signals prove frames keep arriving after the switch, not just
    // one stale picture.
    ASSERT_EVENTUALLY(shown.count() > shownBefore + 2 && looksLikeThePattern(), 5000);
    view->SetFullScreen(false);
    EXPECT_EQ(view->parentWidget(), &host);
    const qint64 shownInFullScreen = shown.count();
    ASSERT_EVENTUALLY(shown.count() > shownInFullScreen + 2 && looksLikeThePattern(), 5000);

    player.stop();
    ASSERT_EVENTUALLY(player.get_playState() == PlayState::Stopped, 5000);
    ASSERT_EVENTUALLY(isBlack(), 5000);
    player.Close();
    // Closing the session releases the OpenGL presentation, so the view reports false again.
    EXPECT_FALSE(view->PresentsWithOpenGL());
}

} // namespace
