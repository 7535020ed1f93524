#include "gui/FramePlacement.h"
#include "support/QtPrinters.h"

#include <QWidget>
#include <climits>
#include <gtest/gtest.h>
#include <ostream>

namespace frameplacement {
inline void PrintTo(const Edges& e, std::ostream* os)
{
    *os << "{" << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom << "}";
}
} // namespace frameplacement

namespace {

using frameplacement::Edges;

struct PlaceCase {
    const char* what;
    Edges saved;
    bool taken;
};

TEST(FramePlacement, ASavedRectIsTakenOnlyWhenItsTitleCanBeReachedAndItsSizeFits)
{
    // Two screens side by side; the first has a 30-pixel panel at the bottom.
    const QList<QRect> screens = {QRect(0, 0, 1280, 770), QRect(1280, 0, 1024, 768)};
    const QSize minimum(250, 200);
    const Edges fallback{298, 161, 848, 632};
    const PlaceCase cases[] = {
        {"on the first screen", {100, 120, 700, 520}, true},
        {"the smallest size", {100, 120, 350, 320}, true},
        {"one pixel too narrow", {100, 120, 349, 320}, false},
        {"one pixel too low", {100, 120, 350, 319}, false},
        {"zero width", {10, 10, 10, 484}, false},
        {"zero height", {10, 10, 219, 10}, false},
        {"right left of left", {500, 10, 100, 484}, false},
        {"as large as the first screen", {0, 0, 1280, 770}, true},
        {"taller than every screen", {0, 0, 600, 771}, false},
        {"100000 x 100000", {0, 0, 100000, 100000}, false},
        {"edges near INT_MAX", {INT_MAX - 300, INT_MAX - 300, INT_MAX, INT_MAX}, false},
        {"width past INT_MAX", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false},
        {"mixed extremes", {2000000000, -5, INT_MAX, INT_MIN}, false},
        {"left of every screen", {-5000, 100, -4400, 500}, false},
        {"right of every screen", {5000, 100, 5600, 500}, false},
        {"only 55 x 47 of the title on screen", {2304 - 55, 768 - 47, 2304 - 55 + 400, 768 - 47 + 300}, false},
        {"exactly 64 x 48 of the title on screen", {2304 - 64, 768 - 48, 2304 - 64 + 400, 768 - 48 + 300}, true},
        {"title 10 pixels above the screen", {100, -10, 700, 490}, false},
        {"mostly left of the screen, title reachable", {-300, 100, 100, 500}, true},
        {"on the second screen", {1500, 100, 2100, 600}, true},
        {"across both screens, title reachable", {1100, 100, 1700, 600}, true},
        {"wider than the screen its title is on", {1300, 0, 2500, 500}, false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameplacement::StartPlace(c.saved, minimum, screens, fallback), c.taken ? c.saved : fallback);
    }
    EXPECT_EQ(frameplacement::StartPlace(Edges{100, 120, 700, 520}, minimum, {}, fallback), fallback)
        << "no screen at all";
}

TEST(FramePlacement, ConversionsHoldExtremeEdgesWithoutOverflow)
{
    const QRect nearEnd = frameplacement::ToRect(Edges{INT_MAX - 10, INT_MAX - 20, INT_MAX, INT_MAX});
    EXPECT_EQ(nearEnd, QRect(INT_MAX - 10, INT_MAX - 20, 10, 20));
    EXPECT_EQ(frameplacement::ToRect(Edges{INT_MIN, 0, INT_MAX, 100}).width(), QWIDGETSIZE_MAX);
    EXPECT_TRUE(frameplacement::ToRect(Edges{10, 10, 5, 5}).isEmpty());
    EXPECT_EQ(frameplacement::ToRect(Edges{298, 161, 848, 632}), QRect(298, 161, 550, 471));

    EXPECT_EQ(frameplacement::FromRect(QRect(298, 161, 550, 471)), (Edges{298, 161, 848, 632}));
    // Made from its corners: QRect(x, y, width, height) would overflow computing them.
    EXPECT_EQ(frameplacement::FromRect(QRect(QPoint(INT_MAX - 5, INT_MAX - 5), QPoint(INT_MAX, INT_MAX))),
              (Edges{INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX}));
}

} // namespace
