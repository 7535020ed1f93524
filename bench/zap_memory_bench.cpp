// Memory over 200 zaps between a stream that stalls after 2 s and a good one,
// each zap waiting for the picture (or the stalled stream's first reconnect):
// resident memory after a warm-up of 40 zaps against after the 200, with the
// allocator's free pages given back first. Fails above 5 % growth. The
// streams' server runs in the same process, so its connections count too.
// The allocator keeps an arena per thread up to a limit; the warm-up lets the
// engine's threads create theirs, so that later growth is memory kept.
// Also run by ctest (outside the sanitizer build, whose allocator differs).
#include "BareEngine.h"
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/Eventually.h"
#include "support/MisbehavingServer.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <malloc.h>

namespace {

double ResidentMb()
{
    malloc_trim(0);
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::UseHeadlessEnvironment();
    QApplication app(argc, argv);
    benchsupport::UseEngineLocale();

    const QString media = testmedia::Folder();
    if (media.isEmpty()) {
        std::printf("zap_memory_bench: skipped (ffmpeg could not make the test video)\n");
        return 0;
    }
    MisbehavingServer server(media + "/pattern.ts", 8.0);
    if (!server.Start()) {
        std::printf("zap_memory_bench: the test server did not start\n");
        return 1;
    }
    QWidget host;
    host.resize(320, 240);
    host.show();
    VideoWidget view(&host);
    view.setGeometry(0, 0, 320, 240);
    view.show();
    // The test's figures: stall 1 s, so that the stalled stream reconnects
    // within a zap now and then.
    PlayerSession player(nullptr, {1000, 4000, {100, 200, 400, 800, 1500, 3000}});
    player.AttachView(&view);
    if (!player.Create()) {
        std::printf("zap_memory_bench: the engine could not start\n");
        return 1;
    }
    bool playing = false;
    QObject::connect(&player, &PlayerSession::playStateChanged, [&](PlayState s) {
        playing = playing || s == PlayState::Playing;
    });
    int count = 0;
    const auto zap = [&](int times) {
        for (int i = 0; i < times; ++i, ++count) {
            playing = false;
            player.OpenUrl(server.Url(count % 2 ? "good" : "stall"));
            testsupport::WaitFor([&] { return playing; }, 5000);
        }
    };
    zap(40);
    const double before = ResidentMb();
    QElapsedTimer timer;
    timer.start();
    zap(200);
    player.stop();
    QTest::qWait(200);
    const double after = ResidentMb();
    const double growth = (after - before) / before * 100;
    std::printf("200 zaps (stalling/good) in %.1f s: resident %.1f MB -> %.1f MB (%+.1f %%, bound 5 %%)%s\n",
                timer.elapsed() / 1000.0, before, after, growth, growth < 5 ? "" : " - OVER THE BOUND");
    player.Close();
    server.Stop();
    return growth < 5 ? 0 : 1;
}
