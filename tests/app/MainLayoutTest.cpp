#include "app/MainLayout.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int w, h;
    bool hideMenu, hideControl, composited;
    QRect play, video, status;
};

class MainLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MainLayoutTest, PlacesTheParts)
{
    const LayoutCase& c = GetParam();
    const MainLayout l = MainLayout::Compute(c.w, c.h, c.hideMenu, c.hideControl, c.composited);
    EXPECT_EQ(l.menu, QRect(0, 0, c.w, 20));
    EXPECT_EQ(l.play, c.play);
    EXPECT_EQ(l.video, c.video);
    EXPECT_EQ(l.status, c.status);
    EXPECT_EQ(l.aero, c.composited);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MainLayoutTest,
    ::testing::Values(
        // 534 x 432 is the client area of the first-start window.
        LayoutCase{534, 432, false, false, true, {0, 368, 534, 64}, {0, 20, 534, 332}, {0, 352, 534, 16}},
        LayoutCase{534, 432, false, false, false, {0, 363, 534, 69}, {0, 20, 534, 327}, {0, 347, 534, 16}},
        LayoutCase{534, 432, true, false, true, {0, 368, 534, 64}, {0, 0, 534, 352}, {0, 352, 534, 16}},
        LayoutCase{534, 432, false, true, true, {0, 368, 534, 64}, {0, 20, 534, 396}, {0, 416, 534, 16}},
        // Both strips hidden: the video fills all but the status line.
        LayoutCase{534, 432, true, true, false, {0, 363, 534, 69}, {0, 0, 534, 416}, {0, 416, 534, 16}},
        LayoutCase{234, 161, false, false, false, {0, 92, 234, 69}, {0, 20, 234, 56}, {0, 76, 234, 16}},
        // A minimised window reports an empty client area: nothing is clamped.
        LayoutCase{0, 0, false, false, true, {0, -64, 0, 64}, {0, 20, 0, -100}, {0, -80, 0, 16}},
        LayoutCase{0, 0, true, true, false, {0, -69, 0, 69}, {0, 0, 0, -16}, {0, -16, 0, 16}}));

} // namespace
