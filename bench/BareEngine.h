#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QSize>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <condition_variable>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mutex>
#include <thread>
#include <vector>

// Shared pieces of the playback benchmarks.
namespace benchsupport {

// Headless, without sound output; call before the application object.
inline void UseHeadlessEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVANTIX_AUDIO_OUTPUT", "null");
}

// The engine refuses numeric locales other than "C"; call after the
// application object.
inline void UseEngineLocale() { std::setlocale(LC_NUMERIC, "C"); }

// The reference: an engine with no video or sound output and no settings.
inline mpv_handle* CreateBareEngine()
{
    mpv_handle* m = mpv_create();
    mpv_set_option_string(m, "vo", "null");
    mpv_set_option_string(m, "ao", "null");
    mpv_set_option_string(m, "config", "no");
    mpv_set_option_string(m, "hwdec", "no");
    mpv_set_option_string(m, "idle", "yes");
    mpv_initialize(m);
    return m;
}

// The reference for the time to a first frame: the engine with nothing of
// ours, rendering in software at `size` on a thread of its own as soon as it
// has a picture. A picture is only on screen once rendered; the engine's
// playback start alone comes before that, and an engine without video output
// never renders at all.
class BareRenderingEngine {
public:
    explicit BareRenderingEngine(QSize size)
        : size(size)
        , pixels(size_t(size.width()) * size_t(size.height()) * 4)
    {
        engine = mpv_create();
        mpv_set_option_string(engine, "vo", "libmpv");
        mpv_set_option_string(engine, "ao", "null");
        mpv_set_option_string(engine, "config", "no");
        mpv_set_option_string(engine, "hwdec", "no");
        mpv_set_option_string(engine, "idle", "yes");
        mpv_initialize(engine);
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&context, engine, params) < 0) {
            context = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(
            context,
            [](void* self) {
                auto* e = static_cast<BareRenderingEngine*>(self);
                {
                    std::lock_guard lock(e->mutex);
                    e->update = true;
                }
                e->wake.notify_all();
            },
            this);
        thread = std::thread([this] { Render(); });
    }
    ~BareRenderingEngine()
    {
        if (context) {
            {
                std::lock_guard lock(mutex);
                quit = true;
            }
            wake.notify_all();
            thread.join();
            mpv_render_context_free(context);
        }
        mpv_terminate_destroy(engine);
    }

    // ms from the loadfile command to the first new picture of that file
    // rendered, or -1.
    double LoadToFirstFrameMs(const QByteArray& address)
    {
        if (!context)
            return -1;
        clock.start();
        const char* cmd[] = {"loadfile", address.constData(), "replace", nullptr};
        mpv_command(engine, cmd);
        bool started = false;
        while (clock.elapsed() < 20000) {
            mpv_event* e = mpv_wait_event(engine, 0.005);
            if (e->event_id == MPV_EVENT_START_FILE) {
                // The old file is gone: a new picture from now on is this one's.
                firstPictureNs = -1;
                sinceStartFile = true;
            }
            if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
                started = true;
            if (started && firstPictureNs >= 0)
                return double(firstPictureNs) / 1e6;
        }
        return -1;
    }

    void Stop()
    {
        const char* cmd[] = {"stop", nullptr};
        mpv_command(engine, cmd);
    }

private:
    void Render()
    {
        const size_t stride = size_t(size.width()) * 4;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quit || update; });
                if (quit)
                    return;
                update = false;
            }
            if (!(mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME))
                continue;
            mpv_render_frame_info info = {};
            mpv_render_param query = {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
            const bool newPicture = mpv_render_context_get_info(context, query) >= 0
                && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                && !(info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT));
            int sz[2] = {size.width(), size.height()};
            size_t strideArg = stride;
            int block = 0;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_SW_SIZE, sz},
                {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                {MPV_RENDER_PARAM_SW_STRIDE, &strideArg},
                {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            if (mpv_render_context_render(context, params) >= 0 && newPicture && sinceStartFile.exchange(false))
                firstPictureNs = clock.nsecsElapsed();
        }
    }

    QSize size;
    std::vector<unsigned char> pixels;
    mpv_handle* engine = nullptr;
    mpv_render_context* context = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool update = false;
    bool quit = false;
    QElapsedTimer clock;
    std::atomic<bool> sinceStartFile{false};
    std::atomic<qint64> firstPictureNs{-1};
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace benchsupport
