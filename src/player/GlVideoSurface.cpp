#include "player/GlVideoSurface.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace {
void* ProcAddress(void*, const char* name)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    return current ? reinterpret_cast<void*>(current->getProcAddress(name)) : nullptr;
}
} // namespace

GlVideoSurface::GlVideoSurface(QWidget* parent, mpv_handle* e)
    : QOpenGLWidget(parent)
    , engine(e)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

GlVideoSurface::~GlVideoSurface()
{
    Release();
    // QOpenGLWidget's own destructor destroys the context, whose
    // aboutToBeDestroyed must not reach this part of the object any more.
    if (QOpenGLContext* current = QOpenGLWidget::context())
        disconnect(current, nullptr, this, nullptr);
}

void GlVideoSurface::Release()
{
    FreeContext();
    engine = nullptr;
}

void GlVideoSurface::FreeContext()
{
    if (!context)
        return;
    makeCurrent();
    mpv_render_context_set_update_callback(context, nullptr, nullptr);
    mpv_render_context_free(context);
    context = nullptr;
    doneCurrent();
}

void GlVideoSurface::initializeGL()
{
    // A new context (the first, or after a move into or out of full screen):
    // the previous one's render context went with it.
    connect(QOpenGLWidget::context(), &QOpenGLContext::aboutToBeDestroyed, this, &GlVideoSurface::FreeContext,
            Qt::UniqueConnection);
    if (!engine || context)
        return;
    mpv_opengl_init_params init{&ProcAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int error = mpv_render_context_create(&context, engine, params); error < 0) {
        qCWarning(lcPlayer) << "the engine's OpenGL renderer did not start:" << mpv_error_string(error);
        context = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(context, &GlVideoSurface::OnUpdate, this);
}

void GlVideoSurface::OnUpdate(void* self)
{
    // On an engine thread: only queue the work.
    QMetaObject::invokeMethod(static_cast<GlVideoSurface*>(self), &GlVideoSurface::TakeUpdate, Qt::QueuedConnection);
}

void GlVideoSurface::TakeUpdate()
{
    // The engine's requests are answered at once, even while nothing can be
    // painted (hidden, or moving into full screen): the engine waits for them.
    if (!context)
        return;
    makeCurrent();
    if (mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME)
        frameWaiting = true;
    doneCurrent();
    update();
}

void GlVideoSurface::Clear()
{
    blank = true;
    update();
}

void GlVideoSurface::paintGL()
{
    QOpenGLFunctions* gl = QOpenGLWidget::context()->functions();
    const bool newFrame = std::exchange(frameWaiting, false);
    bool first = false;
    if (newFrame) {
        first = wantFirst.exchange(false);
        // Pictures still on their way after a stop are not shown.
        if (first)
            blank = false;
    }
    if (context) {
        // Every frame is rendered, shown or not: the engine waits for its
        // frames to be taken before it goes on.
        const qreal ratio = devicePixelRatioF();
        mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
        int flipY = 1;
        int block = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(context, params);
    }
    if (!context || blank) {
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (newFrame)
        emit frameShown(first);
}
