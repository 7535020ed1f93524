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
// thread never waits for a frame. Finished frames go into one latest-frame
// slot: a newer frame replaces one the GUI has not taken yet, so a stalled GUI
// never piles up pictures. `frameWaiting` is called on the render thread when
// the slot fills after the GUI emptied it; it must only queue a call to
// TakeLatest() onward.
class VideoRenderer {
public:
    using FrameWaiting = std::function<void()>;

    struct Frame {
        QImage image;               // null when no frame waits
        bool firstAfterStart = false;
    };

    VideoRenderer(mpv_handle* engine, FrameWaiting frameWaiting);
    ~VideoRenderer();

    bool Start();
    void Stop();

    // Thread-safe: the size of the picture to render, in device pixels.
    void SetTargetSize(QSize size);
    // The next frame rendered is flagged as the first of a new playback.
    void ExpectFirstFrame() { wantFirst = true; }
    // Thread-safe: the newest frame, and empties the slot. A frame that was
    // replaced unseen still passes its first-after-start flag on.
    Frame TakeLatest();

    // The most frame buffers alive at once in this process since the last
    // reset (which starts again from those alive now).
    static int PeakFrameBuffersForTesting(bool reset = false);

private:
    static void OnUpdate(void* self);
    void Loop();
    uchar* TakeBuffer(size_t bytes);
    void ReturnBuffer(uchar* buffer);
    void DropUntaken();

    void Offer(QImage frame, bool first);

    mpv_handle* engine;
    FrameWaiting frameWaiting;
    mpv_render_context* context = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool updatePending = false;
    bool resized = false;
    bool quit = false;
    QSize size;
    std::atomic<bool> wantFirst{false};

    std::mutex slotMutex;
    QImage latest;
    bool latestFirst = false;
    bool pending = false;

    // Frame buffers are recycled: a QImage handed out gives its buffer back
    // when the last copy of it is gone.
    struct Pool;
    std::shared_ptr<Pool> pool;
};
