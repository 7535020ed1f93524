/*
 * Splits the client area into menu, video, status and play rectangles. The play bar stays at the
 * bottom even when controls are hidden, and the video and status then reach down over it.
 */
#include "app/MainLayout.h"

MainLayout MainLayout::Compute(int width, int height, bool hideMenu, bool hideControl, bool composited)
{
    MainLayout l;
    l.menu = QRect(0, 0, width, MenuHeight);
    const int p = composited ? PlayHeightComposited : PlayHeightPlain;
    l.aero = composited;
    l.play = QRect(0, height - p, width, p);
    // For example, 640x480 composited with the menu shown gives base 416: video (0,20,640,380),
    // status at y 400, play at y 416.
    const int base = hideControl ? height : height - p;
    if (hideMenu)
        l.video = QRect(0, 0, width, base - StatusHeight);
    else
        l.video = QRect(0, MenuHeight, width, base - MenuHeight - StatusHeight);
    l.status = QRect(0, base - StatusHeight, width, StatusHeight);
    return l;
}
