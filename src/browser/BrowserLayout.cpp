/*
 * Lays out the channel browser: an optional search field at the top, then the tab strip, the view,
 * and a bottom row of bars anchored to the right edge. Compute places every rectangle from the
 * client size. MinimumSize gives the smallest client size at which the narrower image Play button
 * still fits beside the wider side bar.
 */
#include "browser/BrowserLayout.h"

#include <algorithm>

namespace {
// With no search field, nothing moves down; otherwise everything moves down by its height plus the
// gap.
int SearchRoom(int searchHeight) { return searchHeight > 0 ? searchHeight + BrowserLayout::searchGap : 0; }
} // namespace

BrowserLayout BrowserLayout::Compute(int cx, int cy, const BarWidths& widths, int searchHeight)
{
    BrowserLayout layout;
    const int room = SearchRoom(searchHeight);
    if (searchHeight > 0)
        layout.search = QRect(2, 4, cx - 4, searchHeight);
    layout.tabs = QRect(2, 4 + room, cx - 4, 30);
    // The view starts under the tab headers and overlaps the 30-pixel tab rectangle.
    layout.view = QRect(2, 25 + room, cx - 4, cy - 60 - room);
    PlaceBars(cx, cy, widths, layout);
    return layout;
}

QSize BrowserLayout::MinimumSize(const BarWidths& widths, int searchHeight)
{
    const int bars = leftMargin + std::max(widths.favorites, widths.add) + widths.playImage + 2;
    return QSize(std::max(smallestSize.width(), bars), smallestSize.height() + SearchRoom(searchHeight));
}

void BrowserLayout::PlaceBars(int cx, int cy, const BarWidths& widths, BrowserLayout& layout)
{
    const int top = cy - 32;
    const int height = 30;
    // Decided for the wider of the two bars beside Play, so switching tabs
    // never changes the Play button.
    const int beside = std::max(widths.favorites, widths.add);
    // Play keeps its text only if the text button plus the wider side bar leave at least
    // leftMargin on the left; otherwise the image button is used.
    layout.playText = cx - widths.play - 2 - beside >= leftMargin;
    const int play = layout.playText ? widths.play : widths.playImage;
    layout.playBar = QRect(cx - play - 2, top, play + 2, height);
    // Both bars end where Play begins, so they share one slot: with cx 400, play 80 and favorites
    // 120, the favorites bar spans x 198 to 318 and Play starts at 318.
    layout.favoritesBar = QRect(cx - play - widths.favorites - 2, top, widths.favorites, height);
    layout.addBar = QRect(cx - play - widths.add - 2, top, widths.add, height);
}
