#include "player/VideoWidget.h"

#include "player/GlVideoSurface.h"
#include "player/XShmPresenter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

// Qt's setter of the context all others share with (exported, not public).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {
// An OpenGL widget that moves to another top-level window (into or out of
// full screen) keeps its context only when all windows share their OpenGL
// resources. Done when the OpenGL presentation starts, so that a run without
// it never makes an OpenGL context.
void ShareOpenGLResources()
{
    if (!QOpenGLContext::globalShareContext()) {
        auto* shared = new QOpenGLContext(QCoreApplication::instance());
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
    // Qt warns that the attribute belongs before the application; Qt reads
    // it when an OpenGL widget changes window, which is what it is for here.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& where, const QString& text) {
        if (!text.contains(QLatin1String("AA_ShareOpenGLContexts")) && previous)
            previous(type, where, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}
} // namespace

VideoWidget::VideoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("VideoArea");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
}

VideoWidget::~VideoWidget()
{
    // The native window goes with the widget; nothing may be put on it after.
    if (presenter)
        presenter->SetWindow(0, {});
}

QSize VideoWidget::DevicePixels() const { return size() * devicePixelRatioF(); }

QSize VideoWidget::RenderSize(QSize area, qreal ratio, QSize screen)
{
    // A window larger than its screen (a bad saved place, a window manager
    // that allows it) shows no more than the screen: a larger picture would
    // only cost memory.
    return area.boundedTo(screen).expandedTo(QSize(0, 0)) * ratio;
}

QSize VideoWidget::RenderSize() const
{
    const QScreen* shownOn = screen();
    const QSize screenSize = shownOn ? shownOn->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return RenderSize(size(), devicePixelRatioF(), screenSize);
}

void VideoWidget::ShowFrame(const QImage& f, bool first)
{
    const qreal ratio = devicePixelRatioF();
    if (f.devicePixelRatio() == ratio) {
        frame = f;
        frameSource = QImage();
    } else {
        // Setting the ratio on a picture shared with its sender would copy
        // every frame. A second, read-only image over the same pixels
        // carries the ratio; the sender's image keeps them alive.
        frameSource = f;
        frame = QImage(frameSource.constBits(), f.width(), f.height(), f.bytesPerLine(), f.format());
        frame.setDevicePixelRatio(ratio);
    }
    // The first picture of a playback is painted at once, so that it is on
    // screen when reported; later ones are painted with the next update.
    if (first)
        repaint();
    else
        update();
    emit frameShown(first);
}

void VideoWidget::ReportFirstFrameShown()
{
    if (presenter) {
        if (presenter->ShowsPicture())
            emit frameShown(true);
        return;
    }
    if (frame.isNull())
        return;
    repaint(); // it may still wait for its update
    emit frameShown(true);
}

void VideoWidget::ClearFrame()
{
    frame = QImage();
    frameSource = QImage();
    if (glSurface)
        glSurface->Clear();
    if (presenter)
        presenter->SetBlank(true);
    update();
}

void VideoWidget::AcceptFrames()
{
    if (presenter)
        presenter->SetBlank(false);
}

bool VideoWidget::PresentDirectly(std::shared_ptr<XShmPresenter> p)
{
    if (presenter || !p)
        return presenter == p;
    // A native window of its own, without making the main window's other
    // widgets native too; Qt's window buffer no longer paints it.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    if (!p->SetWindow(uint32_t(winId()), DevicePixels()))
        return false;
    presenter = std::move(p);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    frame = QImage();
    frameSource = QImage();
    presenter->Redraw();
    return true;
}

void VideoWidget::FramePresented(bool first) { emit frameShown(first); }

void VideoWidget::ReleasePresenter()
{
    if (!presenter)
        return;
    presenter->SetWindow(0, {});
    presenter.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    update();
}

QPaintEngine* VideoWidget::paintEngine() const
{
    // Painting on screen without a paint engine: Qt leaves the window to
    // the presenter.
    return presenter ? nullptr : QWidget::paintEngine();
}

void VideoWidget::PresentWithOpenGL(mpv_handle* engine)
{
    if (glSurface)
        return;
    ShareOpenGLResources();
    glSurface = new GlVideoSurface(this, engine);
    glSurface->setGeometry(rect());
    connect(glSurface, &GlVideoSurface::frameShown, this, &VideoWidget::frameShown);
    glSurface->show();
}

void VideoWidget::ExpectFirstFrame()
{
    if (glSurface)
        glSurface->ExpectFirstFrame();
}

void VideoWidget::ReleaseEngine()
{
    if (!glSurface)
        return;
    glSurface->Release();
    delete glSurface;
    glSurface = nullptr;
}

bool VideoWidget::event(QEvent* e)
{
    // In full screen the video is a window of its own: the main window's
    // shortcuts do not apply and every key goes to the player.
    if (fullScreen && e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::WinIdChange && presenter)
        presenter->SetWindow(uint32_t(internalWinId()), DevicePixels());
    return QWidget::event(e);
}

void VideoWidget::paintEvent(QPaintEvent* event)
{
    if (presenter) {
        presenter->Redraw();
        return;
    }
    QPainter painter(this);
    const QRect area = event->rect();
    if (frame.isNull()) {
        painter.fillRect(area, Qt::black);
        return;
    }
    painter.drawImage(QPoint(0, 0), frame);
    // While a resize is under way the last frame may not cover the widget.
    const QSize shown = frame.deviceIndependentSize().toSize();
    if (shown.width() < width())
        painter.fillRect(QRect(shown.width(), 0, width() - shown.width(), height()), Qt::black);
    if (shown.height() < height())
        painter.fillRect(QRect(0, shown.height(), width(), height() - shown.height()), Qt::black);
}

void VideoWidget::resizeEvent(QResizeEvent*)
{
    if (glSurface)
        glSurface->setGeometry(rect());
    if (presenter)
        presenter->SetWindowSize(DevicePixels());
    emit resized(RenderSize());
}

void VideoWidget::keyPressEvent(QKeyEvent* event)
{
    if (fullScreen && event->key() == Qt::Key_Escape)
        SetFullScreen(false);
    emit keyPressed(event->key(), event->modifiers());
}

void VideoWidget::mousePressEvent(QMouseEvent* event)
{
    emit clicked();
    // Right clicks go on to the window's context menu.
    event->ignore();
}

void VideoWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetFullScreen(!fullScreen);
}

void VideoWidget::closeEvent(QCloseEvent* event)
{
    // Closing the full-screen window (Alt+F4, the window manager) leaves full
    // screen; it must not take the video area away from the main window.
    if (!fullScreen) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    SetFullScreen(false);
}

void VideoWidget::SetFullScreen(bool on)
{
    if (on == fullScreen)
        return;
    if (on) {
        homeParent = parentWidget();
        homeGeometry = geometry();
        fullScreen = true;
        // The native window is made again for the new parent.
        if (presenter)
            presenter->SetWindow(0, {});
        // A window of its own, but transient for the main window: window
        // managers then keep it above the main window and give it the keys.
        QWidget* owner = homeParent ? homeParent->window() : nullptr;
        setParent(owner, Qt::Window);
        setWindowTitle(owner ? owner->windowTitle() : QString());
        showFullScreen();
        if (presenter)
            presenter->SetWindow(uint32_t(winId()), DevicePixels());
        raise();
        activateWindow();
        setFocus();
        return;
    }
    fullScreen = false;
    hide();
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    if (presenter)
        presenter->SetWindow(0, {});
    setParent(homeParent, Qt::Widget);
    setGeometry(homeGeometry);
    show();
    if (presenter)
        presenter->SetWindow(uint32_t(winId()), DevicePixels());
    // The keys go back to the main window.
    if (QWidget* owner = window(); owner != this) {
        owner->activateWindow();
        owner->setFocus();
    }
    emit fullScreenLeft();
}
