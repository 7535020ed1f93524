#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

class GlVideoSurface;
class XShmPresenter;
struct mpv_handle;

// The video view: shows the frames the player session hands it, and reports
// the user's keys and clicks. In full screen it becomes a top-level window of
// its own and comes back to its place afterwards.
class VideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideoWidget(QWidget* parent);
    ~VideoWidget() override;

    void ShowFrame(const QImage& frame, bool first);
    const QImage& Frame() const { return frame; }
    // The frame on screen turned out to be the first of a new playback.
    void ReportFirstFrameShown();
    // Back to a black area, as when nothing has played yet.
    void ClearFrame();
    // Pictures are wanted again after ClearFrame() (a stream opens).
    void AcceptFrames();

    // From now on the frames are put on a native window of this view by
    // `presenter`, which the renderer draws into; ShowFrame() is then not
    // used. False (and nothing changed) when the window cannot take them.
    bool PresentDirectly(std::shared_ptr<XShmPresenter> presenter);
    bool PresentsDirectly() const { return presenter != nullptr; }
    std::shared_ptr<XShmPresenter> DirectPresenter() const { return presenter; }
    // Direct presentation: a frame was put on the window.
    void FramePresented(bool first);
    // Direct presentation ends; the view paints images again.
    void ReleasePresenter();

    // From now on the engine draws the frames itself with OpenGL, into a
    // surface over this view; ShowFrame() is then not used.
    void PresentWithOpenGL(mpv_handle* engine);
    bool PresentsWithOpenGL() const { return glSurface != nullptr; }
    // OpenGL presentation: the next frame is the first of a new playback.
    void ExpectFirstFrame();
    // OpenGL presentation: lets go of the engine before it is destroyed.
    void ReleaseEngine();

    void SetFullScreen(bool on);
    bool IsFullScreen() const { return fullScreen; }

    // The size of the pictures to render, in device pixels: the video area,
    // never more than its screen holds.
    QSize RenderSize() const;
    // `area` (device-independent pixels) at `ratio` device pixels each, held
    // within `screen` (device-independent) at the same ratio.
    static QSize RenderSize(QSize area, qreal ratio, QSize screen);

signals:
    void keyPressed(int qtKey, Qt::KeyboardModifiers modifiers);
    void clicked();
    void resized(QSize devicePixels);
    void frameShown(bool first);
    void fullScreenLeft();

protected:
    bool event(QEvent*) override;
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    QSize DevicePixels() const;

    QImage frame;
    QImage frameSource; // the pixels `frame` shows, when `frame` only wraps them
    GlVideoSurface* glSurface = nullptr; // a child of this view
    std::shared_ptr<XShmPresenter> presenter;
    bool fullScreen = false;
    QPointer<QWidget> homeParent;
    QRect homeGeometry;
};
