#include "player/VideoWidget.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A frame is shown at the screen's device pixel ratio without a copy of its
// pixels, which stay alive while shown; on a screen of ratio 2 this runs in
// the scale2.* test entry.
TEST(VideoFrame, IsShownAtTheScreensRatioWithoutACopy)
{
    QWidget host;
    host.resize(160, 90);
    auto* view = new VideoWidget(&host);
    view->setGeometry(host.rect());
    host.show();
    const QSize pixels = view->RenderSize();

    bool released = false;
    std::vector<uchar> buffer(size_t(pixels.width()) * pixels.height() * 4, 0x7f);
    {
        QImage sent(buffer.data(), pixels.width(), pixels.height(), pixels.width() * 4, QImage::Format_RGB32,
                    [](void* flag) { *static_cast<bool*>(flag) = true; }, &released);
        view->ShowFrame(sent, true);
        EXPECT_EQ(view->Frame().constBits(), buffer.data());
        EXPECT_EQ(view->Frame().devicePixelRatio(), view->devicePixelRatioF());
        EXPECT_EQ(view->Frame().deviceIndependentSize().toSize(), view->size());
    }
    EXPECT_FALSE(released) << "the pixels shown were let go";
    view->ClearFrame();
    EXPECT_TRUE(released);
}

} // namespace
