#include "player/VideoRenderer.h"

#include "player/XShmPresenter.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<int> liveBuffers{0};
std::atomic<int> peakBuffers{0};
} // namespace

// Frame buffers: the one the view shows and the one being rendered or
// waiting for the GUI; a spare is kept only while fewer are in use.
struct VideoRenderer::Pool {
    std::mutex mutex;
    size_t bytes = 0;
    std::vector<uchar*> free;

    static uchar* Allocate(size_t bytes)
    {
        auto* b = static_cast<uchar*>(std::aligned_alloc(64, bytes));
        if (b) {
            const int live = ++liveBuffers;
            int peak = peakBuffers.load();
            while (live > peak && !peakBuffers.compare_exchange_weak(peak, live)) {
            }
        }
        return b;
    }
    static void Release(uchar* b)
    {
        std::free(b);
        --liveBuffers;
    }
    // Under the mutex: keeps `b` for the next frame, or frees it.
    void GiveBack(uchar* b, size_t size)
    {
        if (size == bytes && free.empty())
            free.push_back(b);
        else
            Release(b);
    }

    ~Pool()
    {
        for (uchar* b : free)
            Release(b);
    }
};

int VideoRenderer::PeakFrameBuffersForTesting(bool reset)
{
    const int peak = peakBuffers.load();
    if (reset)
        peakBuffers = liveBuffers.load();
    return peak;
}

namespace {
struct Handback {
    std::shared_ptr<void> pool;
    uchar* buffer;
    size_t bytes;
};
} // namespace

VideoRenderer::VideoRenderer(mpv_handle* e, FrameWaiting waiting)
    : engine(e)
    , frameWaiting(std::move(waiting))
    , pool(std::make_shared<Pool>())
{
}

VideoRenderer::~VideoRenderer() { Stop(); }

bool VideoRenderer::Start()
{
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&context, engine, params) < 0) {
        context = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(context, &VideoRenderer::OnUpdate, this);
    thread = std::thread([this] { Loop(); });
    return true;
}

void VideoRenderer::Stop()
{
    if (!context)
        return;
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
    mpv_render_context_set_update_callback(context, nullptr, nullptr);
    mpv_render_context_free(context);
    context = nullptr;
}

void VideoRenderer::SetTargetSize(QSize s)
{
    {
        std::lock_guard lock(mutex);
        if (s == size)
            return;
        size = s;
        resized = true;
    }
    wake.notify_all();
}

void VideoRenderer::SetPresenter(std::shared_ptr<XShmPresenter> p)
{
    {
        std::lock_guard lock(mutex);
        if (p == presenter)
            return;
        presenter = std::move(p);
        resized = true; // the picture is drawn again the new way
    }
    wake.notify_all();
}

void VideoRenderer::PrepareForPictures()
{
    {
        std::lock_guard lock(mutex);
        prepare = true;
    }
    wake.notify_all();
}

void VideoRenderer::OnUpdate(void* self)
{
    auto* r = static_cast<VideoRenderer*>(self);
    {
        std::lock_guard lock(r->mutex);
        r->updatePending = true;
    }
    r->wake.notify_all();
}

uchar* VideoRenderer::TakeBuffer(size_t bytes)
{
    std::lock_guard lock(pool->mutex);
    if (pool->bytes != bytes) {
        for (uchar* b : pool->free)
            Pool::Release(b);
        pool->free.clear();
        pool->bytes = bytes;
    }
    if (!pool->free.empty()) {
        uchar* b = pool->free.back();
        pool->free.pop_back();
        return b;
    }
    return Pool::Allocate(bytes);
}

void VideoRenderer::Loop()
{
    for (;;) {
        QSize target;
        bool redraw = false;
        bool preparing = false;
        std::shared_ptr<XShmPresenter> shower;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return quit || updatePending || resized || prepare; });
            if (quit)
                return;
            updatePending = false;
            redraw = resized;
            resized = false;
            target = size;
            shower = presenter;
            preparing = prepare;
            prepare = false;
        }
        // Once pictures were shown, their buffers are there and touched.
        if (preparing && shower && !target.isEmpty() && !shower->HoldsBuffers()) {
            if (const XShmPresenter::Target buffer = shower->BeginFrame(target); buffer.pixels)
                std::memset(buffer.pixels, 0, buffer.stride * size_t(target.height()));
        }
        const uint64_t flags = mpv_render_context_update(context);
        if (!(flags & MPV_RENDER_UPDATE_FRAME) && !redraw)
            continue;
        if (target.width() <= 0 || target.height() <= 0)
            continue;

        if (shower) {
            RenderTo(*shower, target, flags & MPV_RENDER_UPDATE_FRAME);
            continue;
        }
        const size_t stride = (size_t(target.width()) * 4 + 63) & ~size_t(63);
        const size_t bytes = stride * size_t(target.height());
        // A frame the GUI has not taken yet would be replaced by this one
        // anyway: its buffer is rendered into, so no third buffer is needed.
        DropUntaken();
        uchar* buffer = TakeBuffer(bytes);
        if (!buffer)
            continue;
        int sz[2] = {target.width(), target.height()};
        size_t strideArg = stride;
        int block = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, sz},
            {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &strideArg},
            {MPV_RENDER_PARAM_SW_POINTER, buffer},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const bool updated = flags & MPV_RENDER_UPDATE_FRAME;
        const bool newPicture = updated && NextIsNewPicture();
        if (mpv_render_context_render(context, params) < 0) {
            ReturnBuffer(buffer);
            continue;
        }
        auto* back = new Handback{pool, buffer, bytes};
        QImage frame(buffer, target.width(), target.height(), qsizetype(stride), QImage::Format_RGB32,
                     [](void* info) {
                         auto* h = static_cast<Handback*>(info);
                         auto* p = static_cast<Pool*>(h->pool.get());
                         {
                             std::lock_guard lock(p->mutex);
                             p->GiveBack(h->buffer, h->bytes);
                         }
                         delete h;
                     },
                     back);
        Offer(std::move(frame), updated, newPicture);
    }
}

void VideoRenderer::RenderTo(XShmPresenter& shower, QSize target, bool updated)
{
    // Pictures for the GUI are no longer wanted, nor their buffers.
    DropUntaken();
    {
        std::lock_guard lock(pool->mutex);
        for (uchar* b : pool->free)
            Pool::Release(b);
        pool->free.clear();
    }
    // Idle, stopped or still opening, a blank window needs no buffer: the
    // presenter keeps it black without one.
    if (shower.IsBlank() && !HasPicture())
        return;
    const XShmPresenter::Target buffer = shower.BeginFrame(target);
    if (!buffer.pixels)
        return;
    int sz[2] = {target.width(), target.height()};
    size_t strideArg = buffer.stride;
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sz},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &strideArg},
        {MPV_RENDER_PARAM_SW_POINTER, buffer.pixels},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const bool newPicture = updated && NextIsNewPicture();
    if (mpv_render_context_render(context, params) < 0)
        return;
    shower.Present();
    Offer(QImage(), updated, newPicture, true);
}

namespace {
uint64_t NextFrameFlags(mpv_render_context* context)
{
    mpv_render_frame_info info = {};
    mpv_render_param param = {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    return mpv_render_context_get_info(context, param) < 0 ? 0 : info.flags;
}
} // namespace

bool VideoRenderer::NextIsNewPicture()
{
    const uint64_t flags = NextFrameFlags(context);
    return (flags & MPV_RENDER_FRAME_INFO_PRESENT)
        && !(flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT));
}

bool VideoRenderer::HasPicture() { return NextFrameFlags(context) & MPV_RENDER_FRAME_INFO_PRESENT; }

void VideoRenderer::BeginFile()
{
    std::lock_guard lock(slotMutex);
    fileBegun = true;
    fileFrameOffered = fileFrameTaken = false;
    wantFirst = false; // a start awaited for what played before is moot
}

bool VideoRenderer::ExpectFirstFrame()
{
    std::lock_guard lock(slotMutex);
    fileBegun = false;
    if (!fileFrameOffered) {
        wantFirst = true;
        return false;
    }
    fileFrameOffered = false;
    if (fileFrameTaken)
        return true;
    // The picture waits in the slot, or is being replaced by a newer one
    // that inherits the flag.
    latestFirst = true;
    return false;
}

void VideoRenderer::Offer(QImage frame, bool updated, bool newPicture, bool presented)
{
    bool wasPending = false;
    QImage replaced;
    {
        std::lock_guard lock(slotMutex);
        bool first = false;
        if (wantFirst && updated) {
            first = true;
            wantFirst = false;
            fileBegun = false;
        } else if (fileBegun && newPicture) {
            fileBegun = false;
            fileFrameOffered = true;
        }
        replaced = std::move(latest);
        latest = std::move(frame);
        latestPresented = presented;
        latestFirst = latestFirst || first;
        wasPending = pending;
        pending = true;
    }
    // `replaced` hands its buffer back to the pool outside the slot's lock.
    if (!wasPending && frameWaiting)
        frameWaiting();
}

VideoRenderer::Frame VideoRenderer::TakeLatest()
{
    std::lock_guard lock(slotMutex);
    Frame taken{std::move(latest), latestFirst, latestPresented};
    latest = QImage();
    latestPresented = false;
    // An empty slot (its frame dropped for the one being rendered) keeps the
    // first-after-start flag for that frame.
    if (taken.image.isNull() && !taken.presented) {
        taken.firstAfterStart = false;
    } else {
        latestFirst = false;
        fileFrameTaken = fileFrameTaken || fileFrameOffered;
    }
    pending = false;
    return taken;
}

void VideoRenderer::ReturnBuffer(uchar* buffer)
{
    std::lock_guard lock(pool->mutex);
    pool->GiveBack(buffer, pool->bytes);
}

void VideoRenderer::DropUntaken()
{
    QImage untaken;
    {
        std::lock_guard lock(slotMutex);
        // The slot stays marked as filled: the GUI finds it empty if it
        // looks meanwhile, and is called again when the new frame is in.
        untaken = std::move(latest);
        latest = QImage();
    }
    // `untaken` hands its buffer back outside the slot's lock.
}
