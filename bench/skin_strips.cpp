// Times the skinned strips with the real skin: loading the pictures, the
// composition after a size change, a one-control recomposition, a menu
// highlight repaint and a status line repaint.
#include "skin/CPanelMenu.h"
#include "skin/CPanelPlay.h"
#include "skin/CStatusLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <cstdio>

namespace {

// Runs `step` `rounds` times, passing the round index so callers can vary the input, and prints
// the mean time of one round in microseconds.
template <typename F>
void Time(const char* what, int rounds, F&& step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        step(i);
    std::printf("%-44s %9.1f us\n", what, timer.nsecsElapsed() / 1000.0 / rounds);
}

void Move(QWidget& widget, QPoint pos)
{
    // Builds a mouse move with no buttons held at `pos` in widget coordinates; sendEvent delivers
    // it synchronously, so the widget's handling falls inside the timed round.
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget.mapToGlobal(pos)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString(ORVANTIX_PROGRAM_DIR) + "/";

    QWidget window;
    window.resize(1920, 200);
    window.show();
    // Paints only count once the window is exposed.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window not exposed\n");
        return 1;
    }

    // Each round also destroys the panel, so teardown is included.
    Time("CPanelPlay::Create (33 pictures)", 20, [&](int) {
        CPanelPlay panel;
        panel.folder = folder;
        panel.Create(&window);
    });

    CPanelPlay panel;
    panel.folder = folder;
    panel.Create(&window);
    for (int width : {800, 1920}) {
        char label[64];
        std::snprintf(label, sizeof label, "size change, %d x 69 (both buffers)", width);
        // Alternating widths (1920, 1919, 1920, ...) make every call a real size change; round 199
        // leaves 1919, the width painted below.
        Time(label, 200, [&](int i) { panel.setGeometry(0, 0, width - (i % 2), 69); });
    }
    // i % 101 walks the volume through 0 to 100, so it changes every round.
    Time("RedrawPart(PartVolume) while dragging", 2000, [&](int i) { panel.SetVolume(i % 101); });
    Time("paint of the whole strip (1919 x 69)", 200, [&](int) { panel.repaint(); });

    CPanelMenu menu;
    QMenu popup;
    menu.folder = folder;
    menu.Create(&window);
    menu.setGeometry(0, 100, 1920, 20);
    for (const char* caption : {"&Channels", "&View", "&Options", "&Help"})
        menu.AddItem(caption, &popup);
    Time("menu highlight move (two item repaints)", 2000,
         [&](int i) { Move(menu, menu.ItemRect(i % 2).center()); });

    CStatusLine status;
    status.Create(&window);
    status.setGeometry(0, 150, 1920, 16);
    Time("status line text change + repaint", 2000, [&](int i) {
        // The percentage changes every round, so the text is never the same twice in a row.
        status.SetText(QString("Buffering: %1%").arg(i % 100));
        status.repaint();
    });
    return 0;
}
