#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

// The video area: shows the frames the renderer delivers, and reports the
// user's keys and clicks to the player host. In full screen it becomes a
// top-level window of its own and comes back to its place afterwards.
class VideoWidget : public QWidget {
public:
    struct Handlers {
        std::function<void(int key, int shift)> keyDown;
        std::function<void()> mouseDown;
        std::function<void(QSize)> resized;          // device pixels
        std::function<void(bool first)> frameShown;
        std::function<void()> fullScreenLeft;
    };

    explicit VideoWidget(QWidget* parent);

    void SetHandlers(Handlers h) { handlers = std::move(h); }
    void ShowFrame(const QImage& frame, bool first);
    const QImage& Frame() const { return frame; }
    // Back to a black area, as when nothing has played yet.
    void ClearFrame();

    void SetFullScreen(bool on);
    bool IsFullScreen() const { return fullScreen; }

    // The size of the pictures to render, in device pixels: the video area,
    // never more than its screen holds.
    QSize RenderSize() const;
    // `area` (device-independent pixels) at `ratio` device pixels each, held
    // within `screen` (device-independent) at the same ratio.
    static QSize RenderSize(QSize area, qreal ratio, QSize screen);

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    Handlers handlers;
    QImage frame;
    bool fullScreen = false;
    QPointer<QWidget> homeParent;
    QRect homeGeometry;
};
