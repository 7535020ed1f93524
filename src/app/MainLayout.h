#pragma once

#include <QRect>

// Where the main window's parts go for a client area of width x height.
// Nothing is clamped: a degenerate size gives degenerate rectangles.
struct MainLayout {
    static constexpr int MenuHeight = 20;
    static constexpr int StatusHeight = 16;
    static constexpr int PlayHeightComposited = 64;
    static constexpr int PlayHeightPlain = 69;

    QRect menu;
    QRect play;
    QRect video;
    QRect status;
    bool aero = false;

    static MainLayout Compute(int width, int height, bool hideMenu, bool hideControl, bool composited);
};
