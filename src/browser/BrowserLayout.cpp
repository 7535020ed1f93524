#include "browser/BrowserLayout.h"

#include <algorithm>

BrowserLayout BrowserLayout::Compute(int cx, int cy, const BarWidths& widths)
{
    BrowserLayout layout;
    layout.tabs = QRect(2, 4, cx - 4, 30);
    layout.view = QRect(2, 25, cx - 4, cy - 60);
    PlaceBars(cx, cy, widths, layout);
    return layout;
}

QSize BrowserLayout::MinimumSize(const BarWidths& widths)
{
    const int bars = leftMargin + std::max(widths.favorites, widths.add) + widths.playImage + 2;
    return QSize(std::max(smallestSize.width(), bars), smallestSize.height());
}

void BrowserLayout::PlaceBars(int cx, int cy, const BarWidths& widths, BrowserLayout& layout)
{
    const int top = cy - 32;
    const int height = 30;
    // Decided for the wider of the two bars beside Play, so switching tabs
    // never changes the Play button.
    const int beside = std::max(widths.favorites, widths.add);
    layout.playText = cx - widths.play - 2 - beside >= leftMargin;
    const int play = layout.playText ? widths.play : widths.playImage;
    layout.playBar = QRect(cx - play - 2, top, play + 2, height);
    layout.favoritesBar = QRect(cx - play - widths.favorites - 2, top, widths.favorites, height);
    layout.addBar = QRect(cx - play - widths.add - 2, top, widths.add, height);
}
