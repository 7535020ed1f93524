/*
 * Builds a window that holds a VideoWidget, sizes both to `size`, optionally shows it, and then
 * attaches the player to the view.
 */
#include "support/PlayerInWindow.h"

#include <QTest>
#include <gtest/gtest.h>

PlayerInWindow::PlayerInWindow(QSize size, bool shown)
    : view(new VideoWidget(&host))
{
    host.resize(size);
    view->setGeometry(QRect(QPoint(0, 0), size));
    if (shown)
        Show();
    player.AttachView(view);
}

void PlayerInWindow::Show()
{
    host.show();
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
}
