#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <mutex>

struct xcb_connection_t;

// Puts software-rendered pictures straight on an X window through MIT shared
// memory: the renderer draws into one of two buffers the X server shares, and
// the server copies it to the window. No copy of a frame is made in this
// process and no window buffer of the toolkit is involved.
//
// The window and the black area belong to the GUI thread; BeginFrame() and
// Present() to the render thread. All calls are thread-safe.
class XShmPresenter {
public:
    // A presenter on the application's X connection, or null with `reason`
    // set where it cannot work: not on X11, no MIT-SHM, a server on another
    // machine, or a screen whose pixels are not 32-bit 0x00RRGGBB.
    static std::shared_ptr<XShmPresenter> Create(QString* reason);
    ~XShmPresenter();
    XShmPresenter(const XShmPresenter&) = delete;
    XShmPresenter& operator=(const XShmPresenter&) = delete;

    // GUI thread: the window to show pictures on, of `devicePixels`; 0 while
    // there is none (before the native window of a view is destroyed). False
    // when the window's pixels differ from the screen's.
    bool SetWindow(uint32_t window, QSize devicePixels);
    // GUI thread: the window's size changed.
    void SetWindowSize(QSize devicePixels);
    // GUI thread: black from now on (true), until pictures are wanted again.
    void SetBlank(bool blank);
    // GUI thread: draws the window again (after an expose): the last
    // picture, black where it does not reach, or all black when blank.
    void Redraw();
    // Whether a picture is on the window (not blank, one presented since).
    bool ShowsPicture() const;
    // Whether the window is kept black whatever is presented.
    bool IsBlank() const;
    // Whether shared memory for pictures is held (none before the first).
    bool HoldsBuffers() const;

    // Render thread: a buffer of `size` to render the next picture into,
    // free of any earlier use by the server; null pixels when no memory.
    struct Target {
        uchar* pixels = nullptr;
        size_t stride = 0;
    };
    Target BeginFrame(QSize size);
    // Render thread: puts the buffer of BeginFrame() on the window (unless
    // blank) and keeps it as the picture shown.
    void Present();

private:
    struct Buffer;
    explicit XShmPresenter(xcb_connection_t* connection, uint32_t root, uint8_t depth);

    bool PrepareBuffer(Buffer& buffer, QSize size);
    void ReleaseBuffer(Buffer& buffer);
    void Sync(Buffer& buffer);
    void PutLocked(Buffer& buffer);
    void FillLocked(int x, int y, int width, int height);
    void DrawLocked();

    xcb_connection_t* connection;
    uint32_t root;
    uint8_t depth;
    uint32_t gc = 0;

    mutable std::mutex mutex;
    uint32_t window = 0;
    QSize windowSize;
    bool blank = true;
    bool hasPicture = false;
    std::unique_ptr<Buffer> front; // on the window
    std::unique_ptr<Buffer> back;  // being rendered
};
