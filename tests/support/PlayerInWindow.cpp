#include "support/PlayerInWindow.h"

#include "support/TestMedia.h"

#include <QTest>
#include <gtest/gtest.h>

bool ServedMedia::Start()
{
    const QString folder = testmedia::Folder();
    if (folder.isEmpty())
        return false;
    server = std::make_unique<LocalHttpServer>(folder);
    if (server->Start())
        return true;
    ADD_FAILURE() << "the test video server did not start";
    return false;
}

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
