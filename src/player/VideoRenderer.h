#pragma once

#include <QImage>
#include <QSize>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
class XShmPresenter;

// Renders the engine's video in software on a thread of its own, so the GUI
// thread never waits for a frame. Finished frames go into one latest-frame
// slot: a newer frame replaces one the GUI has not taken yet, so a stalled GUI
// never piles up pictures. `frameWaiting` is called on the render thread when
// the slot fills after the GUI emptied it; it must only queue a call to
// TakeLatest() onward. With a presenter the frames go straight to the
// screen instead, and the slot only tells the GUI that one was shown.
class VideoRenderer {
public:
    using FrameWaiting = std::function<void()>;

    struct Frame {
        QImage image;               // null when no frame waits
        bool firstAfterStart = false;
        bool presented = false;     // the presenter put it on screen (no image)
    };

    VideoRenderer(mpv_handle* engine, FrameWaiting frameWaiting);
    ~VideoRenderer();

    bool Start();
    void Stop();

    // Thread-safe: the size of the picture to render, in device pixels.
    void SetTargetSize(QSize size);
    // Thread-safe: from the next frame on, render into the presenter's
    // buffers and show them with it; null goes back to images for the GUI.
    void SetPresenter(std::shared_ptr<XShmPresenter> presenter);
    // Thread-safe: a stream is being opened. The presenter's buffer for its
    // first picture is made and its memory touched meanwhile, so that the
    // first picture is not held up by that.
    void PrepareForPictures();
    // The engine started a file: from now on a new picture (not a redraw of
    // the old one) is one of this file.
    void BeginFile();
    // The engine started playback: its first picture is flagged as the first
    // of a new playback. That picture is often rendered already; when the GUI
    // has even taken it (unflagged), returns true and the caller reports it
    // shown. Otherwise the frame waiting, or else the next one, is flagged.
    bool ExpectFirstFrame();
    // Thread-safe: the newest frame, and empties the slot. A frame that was
    // replaced unseen still passes its first-after-start flag on.
    Frame TakeLatest();

    // The most frame buffers alive at once in this process since the last
    // reset (which starts again from those alive now).
    static int PeakFrameBuffersForTesting(bool reset = false);

private:
    static void OnUpdate(void* self);
    void Loop();
    void RenderTo(XShmPresenter& shower, QSize target, bool updated);
    uchar* TakeBuffer(size_t bytes);
    void ReturnBuffer(uchar* buffer);
    void DropUntaken();

    bool NextIsNewPicture();
    bool HasPicture();
    void Offer(QImage frame, bool updated, bool newPicture, bool presented = false);

    mpv_handle* engine;
    FrameWaiting frameWaiting;
    mpv_render_context* context = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool updatePending = false;
    bool resized = false;
    bool prepare = false;
    bool quit = false;
    QSize size;
    std::shared_ptr<XShmPresenter> presenter;

    std::mutex slotMutex;
    QImage latest;
    bool latestFirst = false;
    bool latestPresented = false;
    bool pending = false;
    // The first picture of a playback, under the slot's lock.
    bool wantFirst = false;        // flag the next frame rendered
    bool fileBegun = false;        // no new picture since the file started
    bool fileFrameOffered = false; // its first new picture went to the slot
    bool fileFrameTaken = false;   // ... and the GUI took it

    // Frame buffers are recycled: a QImage handed out gives its buffer back
    // when the last copy of it is gone.
    struct Pool;
    std::shared_ptr<Pool> pool;
};
