#pragma once

#include <QOpenGLWidget>
#include <atomic>
#include <cstdint>

struct mpv_handle;
struct mpv_render_context;

// The engine's OpenGL presentation: the engine draws each frame straight into
// this widget's framebuffer on the GUI thread. It lies over the video view,
// takes no input (the view gets the keys and clicks). It keeps its OpenGL
// context, and so the engine's render context, when the view moves into or
// out of full screen (the view makes all windows share OpenGL resources);
// should the context still go, the render context goes with it.
class GlVideoSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    GlVideoSurface(QWidget* parent, mpv_handle* engine);
    ~GlVideoSurface() override;

    // Black until the next playback's first frame.
    void Clear();
    // The next frame drawn is reported as the first of a new playback.
    void ExpectFirstFrame() { wantFirst = true; }
    // Lets go of the engine; must come before the engine is destroyed.
    void Release();
    bool HasRenderContext() const { return context != nullptr; }

signals:
    void frameShown(bool first);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void OnUpdate(void* self);
    void TakeUpdate();
    void FreeContext();

    mpv_handle* engine;
    mpv_render_context* context = nullptr;
    bool blank = true;
    bool frameWaiting = false;
    std::atomic<bool> wantFirst{false};
};
