#pragma once

#include <QRect>
#include <QSize>

// Where the channel browser's controls go for a client area of cx x cy
// pixels. The search field runs along the top; the tab strip below it; the
// tree, the favourites list, the playlists and the search results share one
// place below the strip (covering the strip's lower edge); the three
// button bars sit at the bottom right, the Play bar rightmost and the
// favourites bar or the add bar (one of them shown at a time) left of it.
// Where Play with its text would push the bar beside it out of the window,
// Play shows only its image (its tooltip still names it).
struct BrowserLayout {
    struct BarWidths {
        int play = 0;      // the Play button's width with its text
        int playImage = 0; // the Play button's width with its image only
        int favorites = 0; // four times the width of the new-favourite button
        int add = 0;       // the add-to-favourites button's width
    };

    // Space kept free left of the bars.
    static constexpr int leftMargin = 2;
    // The browser is never smaller than this, whatever its buttons.
    static constexpr QSize smallestSize{160, 120};
    // Space between the search field and the tab strip.
    static constexpr int searchGap = 2;
    // The smallest client area: at least smallestSize, taller by the search
    // field's room, and wide enough for the image-only Play button beside
    // the wider of the other two bars.
    static QSize MinimumSize(const BarWidths& widths, int searchHeight = 0);

    QRect search; // empty when searchHeight is 0
    QRect tabs;
    QRect view; // tree, list, playlists and search results
    QRect playBar;
    QRect favoritesBar;
    QRect addBar;
    bool playText = true; // Play shows its text

    // `searchHeight` is the search field's height; the field's room (with
    // searchGap) moves the tab strip and the top of the view down.
    static BrowserLayout Compute(int cx, int cy, const BarWidths& widths, int searchHeight = 0);
    // Only the bars and playText: all bars at top cy - 32, 30 high.
    static void PlaceBars(int cx, int cy, const BarWidths& widths, BrowserLayout& layout);
};
