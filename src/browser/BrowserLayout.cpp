#include "browser/BrowserLayout.h"

BrowserLayout BrowserLayout::Compute(int cx, int cy, const BarWidths& widths)
{
    BrowserLayout layout;
    layout.tabs = QRect(2, 4, cx - 4, 30);
    layout.view = QRect(2, 25, cx - 4, cy - 60);
    PlaceBars(cx, cy, widths, layout);
    return layout;
}

void BrowserLayout::PlaceBars(int cx, int cy, const BarWidths& widths, BrowserLayout& layout)
{
    const int top = cy - 32;
    const int height = 30;
    layout.playBar = QRect(cx - widths.play - 2, top, widths.play + 2, height);
    layout.favoritesBar = QRect(cx - widths.play - widths.favorites - 2, top, widths.favorites, height);
    layout.addBar = QRect(cx - widths.play - widths.add - 2, top, widths.add, height);
}
