#pragma once

#include <QRect>

// Where the channel browser's controls go for a client area of cx x cy
// pixels. The tab strip runs along the top; the tree and the favourites list
// share one place below it (covering the strip's lower edge); the three
// button bars sit at the bottom right, the Play bar rightmost and the
// favourites bar or the add bar (one of them shown at a time) left of it.
struct BrowserLayout {
    struct BarWidths {
        int play = 0;      // the Play button's width
        int favorites = 0; // four times the width of the new-favourite button
        int add = 0;       // the add-to-favourites button's width
    };

    QRect tabs;
    QRect view; // tree and list
    QRect playBar;
    QRect favoritesBar;
    QRect addBar;

    static BrowserLayout Compute(int cx, int cy, const BarWidths& widths);
    // Only the bars: all at top cy - 32, 30 high.
    static void PlaceBars(int cx, int cy, const BarWidths& widths, BrowserLayout& layout);
};
