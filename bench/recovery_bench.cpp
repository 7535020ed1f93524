// Recovery of a live stream whose server drops it and comes back 8 s later
// (longer than the engine's own retries, so the player's reloads bring it
// back), at the player's own figures (1, 2, 4, ... s between attempts): from
// the moment the server is back to the first new picture, median of 5,
// against the bare engine's playback start on a fresh load of the same
// stream. The bound is 1.5 times that start plus the back-off step that was
// in progress when the server came back (the wait that was already under way).
#include "BareEngine.h"
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/MisbehavingServer.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <mpv/client.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The bare engine's playback start on a fresh load, in ms.
double BareStart(const QByteArray& url)
{
    mpv_handle* m = benchsupport::CreateBareEngine();
    const Clock::time_point start = Clock::now();
    const char* cmd[] = {"loadfile", url.constData(), nullptr};
    mpv_command(m, cmd);
    double ms = -1;
    while (ms < 0 && Ms(Clock::now() - start) < 20000) {
        mpv_event* e = mpv_wait_event(m, 1);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
            ms = Ms(Clock::now() - start);
        if (e->event_id == MPV_EVENT_END_FILE)
            break;
    }
    mpv_terminate_destroy(m);
    return ms;
}

struct Recovery {
    double ms = -1;     // server back to the first new picture
    double stepMs = 0;  // the back-off step in progress when it came back
    int attempts = 0;   // reloads announced before it came back
};

Recovery RecoverOnce(const QString& media, VideoWidget& view)
{
    MisbehavingServer server(media + "/pattern.ts", 8.0);
    if (!server.Start())
        return {};
    PlayerSession player;
    player.AttachView(&view);
    if (!player.Create())
        return {};
    const std::vector<qint64> backoff = WatchdogTiming().backoffMs;
    std::vector<std::pair<Clock::time_point, int>> attempts;
    std::vector<Clock::time_point> playing;
    QObject::connect(&player, &PlayerSession::reconnecting,
                     [&](int attempt) { attempts.emplace_back(Clock::now(), attempt); });
    QObject::connect(&player, &PlayerSession::playStateChanged, [&](PlayState s) {
        if (s == PlayState::Playing)
            playing.push_back(Clock::now());
    });
    player.OpenUrl(server.Url("drop8"));
    // The first picture after the server is back.
    const auto recovered = [&] {
        const Clock::time_point back = server.OutageEnd("drop8");
        for (Clock::time_point when : playing) {
            if (back != Clock::time_point() && when >= back)
                return when;
        }
        return Clock::time_point();
    };
    QElapsedTimer wait;
    wait.start();
    while (recovered() == Clock::time_point() && wait.elapsed() < 60000)
        QTest::qWait(5);
    Recovery result;
    const Clock::time_point back = server.OutageEnd("drop8");
    if (recovered() != Clock::time_point()) {
        result.ms = Ms(recovered() - back);
        // The last attempt announced before the server came back was waiting
        // out its step then.
        for (const auto& [when, attempt] : attempts) {
            if (when <= back) {
                result.stepMs = double(backoff[std::min<size_t>(attempt - 1, backoff.size() - 1)]);
                result.attempts = attempt;
            }
        }
    }
    player.stop();
    player.Close();
    server.Stop();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::UseHeadlessEnvironment();
    QApplication app(argc, argv);
    benchsupport::UseEngineLocale();

    const QString media = testmedia::Folder();
    if (media.isEmpty()) {
        std::printf("recovery_bench: skipped (ffmpeg could not make the test video)\n");
        return 0;
    }
    QWidget host;
    host.resize(320, 240);
    host.show();
    VideoWidget view(&host);
    view.setGeometry(0, 0, 320, 240);
    view.show();

    std::vector<double> bare, recovery, steps, ratios;
    {
        MisbehavingServer server(media + "/pattern.ts", 8.0);
        server.Start();
        for (int run = 0; run < 5; ++run)
            bare.push_back(BareStart(server.Url("good").toUtf8()));
        server.Stop();
    }
    const double bareMs = benchsupport::Median(bare);
    for (int run = 0; run < 5; ++run) {
        const Recovery r = RecoverOnce(media, view);
        if (r.ms < 0) {
            std::printf("recovery_bench: run %d did not recover within 60 s\n", run + 1);
            return 1;
        }
        std::printf("  run %d: pictures %.0f ms after the server is back (attempt %d waiting out its %.0f ms step)\n",
                    run + 1, r.ms, r.attempts, r.stepMs);
        recovery.push_back(r.ms);
        steps.push_back(r.stepMs);
        ratios.push_back(r.ms / (1.5 * bareMs + r.stepMs));
    }
    const double recoveryMs = benchsupport::Median(recovery);
    const double ratio = benchsupport::Median(ratios);
    std::printf("recovery after an 8 s outage: %.0f ms median of 5; bare engine fresh start %.1f ms; "
                "%.2f of the bound (1.5 x start + step in progress)%s\n",
                recoveryMs, bareMs, ratio, ratio <= 1.0 ? "" : " - OVER THE BOUND");
    return ratio <= 1.0 ? 0 : 1;
}
