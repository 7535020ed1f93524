/*
 * Checks once that the application's X server can read this process's shared memory and take its
 * 32-bit pixels, then keeps two shared-memory buffers: the render thread fills one while the GUI
 * thread's window shows the other. BeginFrame() hands out the back buffer after waiting until the
 * server has finished any earlier put from it. Present() swaps that buffer to the front and,
 * unless the view is blank, puts it on the window and fills the rest black. Every public call
 * takes the one mutex, and the Locked helpers expect it held. Each buffer remembers only its last
 * server request, which Sync() waits on before the memory is reused or detached.
 */
#include "player/XShmPresenter.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

struct XShmPresenter::Buffer {
    uchar* pixels = nullptr;
    QSize size;
    size_t stride = 0;
    // The X shared-memory segment id from xcb_generate_id, not the System V id, which is marked
    // for removal once attached.
    uint32_t segment = 0; // 0: not attached to the server
    // The last request that read this buffer, until the server is known to
    // have done it.
    bool pending = false;
    xcb_void_cookie_t lastUse{};
};

namespace {
// The 32-bit 0x00RRGGBB pixels the renderer writes ("bgr0" in memory on this
// little-endian machine), in a ZPixmap of depth 24.
bool ScreenTakesRenderedPixels(xcb_connection_t* c, const xcb_screen_t* screen, QString* reason)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        *reason = "the X server's images are big-endian";
        return false;
    }
    if (screen->root_depth != 24) {
        *reason = QString("the screen's depth is %1, not 24").arg(screen->root_depth);
        return false;
    }
    bool fourBytes = false;
    // Only the last depth-24 format listed counts; it must pack each pixel in 32 bits with rows
    // padded to 32 bits, as the renderer's buffers are.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == 24)
            fourBytes = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    if (!fourBytes) {
        *reason = "the screen's pixels are not 32 bits";
        return false;
    }
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            // Only the root visual is judged, because the graphics context and the accepted
            // windows use the root's depth.
            if (v.data->visual_id != screen->root_visual)
                continue;
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000
                && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff)
                return true;
            *reason = "the screen's visual is not 0x00RRGGBB true colour";
            return false;
        }
    }
    *reason = "the screen's visual was not found";
    return false;
}

// A server on another machine cannot see this machine's shared memory, and
// one that pretends to (a forwarded display) would see another segment.
bool DisplayIsLocal()
{
    // For example ":0" and "unix:0" pass, while "host:0" or an unset DISPLAY (empty) fail.
    const QByteArray display = qgetenv("DISPLAY");
    return display.startsWith(':') || display.startsWith("unix:");
}

// Shared memory the server can attach: made, attached and marked for removal
// at once, so that nothing is left behind when this process ends.
uchar* AttachSegment(xcb_connection_t* c, size_t bytes, uint32_t* segment)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const uint32_t seg = xcb_generate_id(c);
    // The checked request makes a round trip, so the server has attached the segment before
    // IPC_RMID below marks it. The segment then disappears by itself once both sides detach, even
    // if this process dies. The attach is read-only (the 1), because the server only reads
    // pictures.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(id), 1));
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(address);
        return nullptr;
    }
    *segment = seg;
    return static_cast<uchar*>(address);
}

// A request whose failure (a window gone meanwhile) concerns nobody.
void Forget(xcb_connection_t* c, xcb_void_cookie_t cookie) { xcb_discard_reply(c, cookie.sequence); }
} // namespace

std::shared_ptr<XShmPresenter> XShmPresenter::Create(QString* reason)
{
    // Lets callers pass null while the checks below still write a reason.
    QString ignored;
    if (!reason)
        reason = &ignored;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        *reason = "not on X11 (platform " + (qGuiApp ? QGuiApplication::platformName() : QString("none")) + ")";
        return nullptr;
    }
    if (!DisplayIsLocal()) {
        *reason = "the X display is not on this machine";
        return nullptr;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) {
        *reason = "the X server has no MIT-SHM";
        return nullptr;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen || !ScreenTakesRenderedPixels(c, screen, reason))
        return nullptr;

    // The constructor is private, so the shared_ptr is built from a plain new rather than
    // make_shared.
    std::shared_ptr<XShmPresenter> presenter(new XShmPresenter(c, screen->root, screen->root_depth));
    // A first segment proves that the server can read this process's memory.
    Buffer probe;
    // The probe is released at once; BeginFrame() allocates the real buffers on demand at the
    // frame's size.
    if (!presenter->PrepareBuffer(probe, QSize(16, 16))) {
        *reason = "the X server could not attach shared memory";
        return nullptr;
    }
    presenter->ReleaseBuffer(probe);
    presenter->gc = xcb_generate_id(c);
    // Values follow the mask bits in ascending order, as X requires: the foreground is black for
    // FillLocked, and graphics exposures are off so puts and fills raise no expose events.
    const uint32_t values[] = {screen->black_pixel, 0};
    xcb_create_gc(c, presenter->gc, screen->root, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    *reason = "MIT-SHM on a local X server";
    return presenter;
}

XShmPresenter::XShmPresenter(xcb_connection_t* c, uint32_t r, uint8_t d)
    : connection(c)
    , root(r)
    , depth(d)
    , front(std::make_unique<Buffer>())
    , back(std::make_unique<Buffer>())
{
}

XShmPresenter::~XShmPresenter()
{
    // Without the application its X connection is gone with it.
    if (!qGuiApp)
        connection = nullptr;
    ReleaseBuffer(*front);
    ReleaseBuffer(*back);
    if (connection && gc) {
        xcb_free_gc(connection, gc);
        xcb_flush(connection);
    }
}

bool XShmPresenter::PrepareBuffer(Buffer& b, QSize size)
{
    // A buffer of the same size is reused untouched; any other size drops the old segment and
    // attaches a new one.
    if (b.pixels && b.size == size)
        return true;
    ReleaseBuffer(b);
    // Rows round up to 64 bytes: a width of 1000 gives 4000 bytes, which becomes 4032, so the put
    // sees a source 1008 pixels wide.
    const size_t stride = (size_t(size.width()) * 4 + 63) & ~size_t(63);
    b.pixels = AttachSegment(connection, stride * size_t(size.height()), &b.segment);
    if (!b.pixels)
        return false;
    b.size = size;
    b.stride = stride;
    return true;
}

void XShmPresenter::ReleaseBuffer(Buffer& b)
{
    if (!b.pixels)
        return;
    if (connection) {
        // The server may still be reading the buffer from its last put; detaching first could pull
        // the memory from under it.
        Sync(b);
        // Checked, so that the server has let go before the memory goes.
        if (xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_detach_checked(connection, b.segment)))
            std::free(error);
    }
    shmdt(b.pixels);
    // Resets pixels and segment to 0, so PrepareBuffer() and HoldsBuffers() see an empty buffer.
    b = Buffer();
}

void XShmPresenter::Sync(Buffer& b)
{
    if (!b.pending)
        return;
    // Cleared before the wait, so a second Sync() on the same buffer returns at once.
    b.pending = false;
    // Waits until the server has read the buffer; a window destroyed
    // meanwhile is no fault.
    if (xcb_generic_error_t* error = xcb_request_check(connection, b.lastUse))
        std::free(error);
}

bool XShmPresenter::SetWindow(uint32_t w, QSize devicePixels)
{
    std::lock_guard lock(mutex);
    // Cleared first, so an unsuitable window leaves none and DrawLocked() draws nothing.
    window = 0;
    windowSize = devicePixels;
    if (!w)
        return true;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr);
    // A window whose depth differs from the root's cannot take the depth-24 ZPixmap that
    // PutLocked() sends.
    const bool suitable = geometry && geometry->depth == depth;
    std::free(geometry);
    if (!suitable) {
        qCDebug(lcPlayer) << "X shared memory: window" << w << "has other pixels than the screen";
        return false;
    }
    window = w;
    return true;
}

void XShmPresenter::SetWindowSize(QSize devicePixels)
{
    std::lock_guard lock(mutex);
    windowSize = devicePixels;
}

void XShmPresenter::SetBlank(bool on)
{
    std::lock_guard lock(mutex);
    if (on == blank)
        return;
    blank = on;
    // Entering or leaving blank forgets the picture; after leaving, nothing is drawn until the
    // next Present().
    hasPicture = false;
    if (blank)
        DrawLocked();
}

void XShmPresenter::Redraw()
{
    std::lock_guard lock(mutex);
    DrawLocked();
}

bool XShmPresenter::ShowsPicture() const
{
    std::lock_guard lock(mutex);
    return hasPicture;
}

bool XShmPresenter::IsBlank() const
{
    std::lock_guard lock(mutex);
    return blank;
}

bool XShmPresenter::HoldsBuffers() const
{
    std::lock_guard lock(mutex);
    return front->pixels || back->pixels;
}

XShmPresenter::Target XShmPresenter::BeginFrame(QSize size)
{
    std::lock_guard lock(mutex);
    // After the last swap this buffer may be the one most recently put on the window, so the
    // render must wait for the server to finish reading it.
    Sync(*back);
    if (!PrepareBuffer(*back, size))
        return {};
    return {back->pixels, back->stride};
}

void XShmPresenter::Present()
{
    std::lock_guard lock(mutex);
    if (!back->pixels)
        return;
    // The swap happens even when blank, so the newest frame is kept as the front buffer.
    std::swap(front, back);
    if (blank)
        return; // kept, but the window stays black
    hasPicture = true;
    DrawLocked();
}

void XShmPresenter::PutLocked(Buffer& b)
{
    // The full buffer is sent as the source, but only the part that fits the window is drawn, at
    // its top-left corner.
    const QSize shown = b.size.boundedTo(windowSize);
    // Only one request per buffer is tracked, so the previous put must finish before `lastUse` is
    // overwritten.
    Sync(b);
    b.lastUse = xcb_shm_put_image_checked(connection, window, gc, uint16_t(b.stride / 4), uint16_t(b.size.height()), 0,
                                          0, uint16_t(shown.width()), uint16_t(shown.height()), 0, 0, depth,
                                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, b.segment, 0);
    b.pending = true;
}

void XShmPresenter::FillLocked(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const xcb_rectangle_t area{int16_t(x), int16_t(y), uint16_t(width), uint16_t(height)};
    // The reply is discarded, so a fill on a window destroyed meanwhile reports no error.
    Forget(connection, xcb_poly_fill_rectangle_checked(connection, window, gc, 1, &area));
}

void XShmPresenter::DrawLocked()
{
    if (!window || windowSize.isEmpty())
        return;
    QSize covered(0, 0);
    // `covered` stays 0×0 when there is no picture, so the two fills below paint the whole window
    // black.
    if (!blank && hasPicture && front->pixels) {
        PutLocked(*front);
        covered = front->size;
    }
    // While a resize is under way the last picture may not cover the window.
    const int w = windowSize.width(), h = windowSize.height();
    // The right strip covers the full height. For example, a 640×480 picture in an 800×600 window
    // gets a 160×600 strip at x 640.
    if (covered.width() < w)
        FillLocked(covered.width(), 0, w - covered.width(), h);
    if (covered.height() < h)
        FillLocked(0, covered.height(), std::min(w, covered.width()), h - covered.height());
    // Requests are buffered by XCB; without the flush the put or fill could wait for some later
    // request.
    xcb_flush(connection);
}
