// Playback costs of the player session against a bare engine on the same stream:
// time from OpenUrl to the first frame in the widget against the engine's own
// playback start, and CPU seconds for 20 s of 720p playback.
#include "BareEngine.h"
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/LocalHttpServer.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <mpv/client.h>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A bare engine decoding the stream with no output: ms to playback start,
// then optionally plays on for `playSeconds` and returns the CPU it used.
double BareEngine(const QByteArray& url, int playSeconds, double* cpuOut)
{
    mpv_handle* m = benchsupport::CreateBareEngine();
    QElapsedTimer clock;
    clock.start();
    const char* cmd[] = {"loadfile", url.constData(), nullptr};
    mpv_command(m, cmd);
    double startMs = -1;
    while (startMs < 0 && clock.elapsed() < 20000) {
        mpv_event* e = mpv_wait_event(m, 1);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
            startMs = double(clock.nsecsElapsed()) / 1e6;
        if (e->event_id == MPV_EVENT_END_FILE)
            break;
    }
    if (cpuOut) {
        const double before = CpuSeconds();
        QElapsedTimer played;
        played.start();
        while (played.elapsed() < playSeconds * 1000)
            mpv_wait_event(m, 0.1);
        *cpuOut = CpuSeconds() - before;
    }
    mpv_terminate_destroy(m);
    return startMs;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::UseHeadlessEnvironment();
    QApplication app(argc, argv);
    benchsupport::UseEngineLocale();

    const QString clip = testmedia::Make720p(30);
    if (clip.isEmpty()) {
        std::printf("player_bench: skipped (ffmpeg could not make the 720p clip)\n");
        return 0;
    }
    LocalHttpServer server(QFileInfo(clip).absolutePath());
    server.Start();
    const QString url = server.Url(QFileInfo(clip).fileName());

    QWidget host;
    host.resize(1280, 720);
    host.show();
    VideoWidget view(&host);
    view.setGeometry(0, 0, 1280, 720);
    view.show();
    PlayerSession player;
    player.AttachView(&view);
    if (!player.Create()) {
        std::printf("player_bench: the engine could not start\n");
        return 1;
    }

    std::vector<double> ours, bare;
    for (int run = 0; run < 5; ++run) {
        player.OpenUrl(url);
        QElapsedTimer wait;
        wait.start();
        while (player.MsToFirstFrame() < 0 && wait.elapsed() < 20000)
            QTest::qWait(1);
        ours.push_back(double(player.MsToFirstFrame()));
        player.stop();
        QTest::qWait(200);
        bare.push_back(BareEngine(url.toUtf8(), 0, nullptr));
    }
    const double oursMs = benchsupport::Median(ours), bareMs = benchsupport::Median(bare);
    std::printf("first frame in widget: %.1f ms median of 5 (%.2f x bare engine playback start %.1f ms)\n", oursMs,
                bareMs > 0 ? oursMs / bareMs : 0.0, bareMs);

    const int seconds = 20;
    player.OpenUrl(url);
    QElapsedTimer wait;
    wait.start();
    while (player.MsToFirstFrame() < 0 && wait.elapsed() < 20000)
        QTest::qWait(5);
    const double before = CpuSeconds();
    QTest::qWait(seconds * 1000);
    const double oursCpu = CpuSeconds() - before;
    player.stop();
    player.Close();

    double bareCpu = 0;
    BareEngine(url.toUtf8(), seconds, &bareCpu);
    std::printf("cpu for %d s of 720p: %.2f s (%.2f x bare engine decoding %.2f s)\n", seconds, oursCpu,
                bareCpu > 0 ? oursCpu / bareCpu : 0.0, bareCpu);
    return 0;
}
