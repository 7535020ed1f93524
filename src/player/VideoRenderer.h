#pragma once

#include <QImage>
#include <QSize>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct mpv_handle;
struct mpv_render_context;

// Renders the engine's video in software on a thread of its own, so the GUI
// thread never waits for a frame. Each finished frame is handed to `deliver`
// (called on the render thread; it must only queue the picture onward).
class VideoRenderer {
public:
    using Deliver = std::function<void(const QImage& frame, bool firstAfterStart)>;

    VideoRenderer(mpv_handle* engine, Deliver deliver);
    ~VideoRenderer();

    bool Start();
    void Stop();

    // Thread-safe: the size of the picture to render, in device pixels.
    void SetTargetSize(QSize size);
    // The next frame rendered is flagged as the first of a new playback.
    void ExpectFirstFrame() { wantFirst = true; }

private:
    static void OnUpdate(void* self);
    void Loop();
    uchar* TakeBuffer(size_t bytes);
    void ReturnBuffer(uchar* buffer);

    mpv_handle* engine;
    Deliver deliver;
    mpv_render_context* context = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool updatePending = false;
    bool resized = false;
    bool quit = false;
    QSize size;
    std::atomic<bool> wantFirst{false};

    // Frame buffers are recycled: a QImage handed out gives its buffer back
    // when the last copy of it is gone.
    struct Pool;
    std::shared_ptr<Pool> pool;
};
