// Playback costs of the player session against a bare engine on the same stream:
// time from OpenUrl to the first frame in the widget against the engine's own
// first frame rendered, CPU seconds for 20 s of 720p playback, and zapping in the
// main window (Page Down to the engine's loadfile, and to the first frame).
#include "BareEngine.h"
#include "app/CLumivaneDlg.h"
#include "catalogue/CatalogueWriter.h"
#include "gui/MessageBox.h"
#include "platform/Folders.h"
#include "player/PlayerSession.h"
#include "player/VideoWidget.h"
#include "support/LocalHttpServer.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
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

// The bare engine zapping: while one address plays, loadfile replaces it
// with the next; ms from the command to its first picture rendered at
// `size`, median of `zaps`.
double BareEngineZapMs(const QString& url, int zaps, QSize size)
{
    benchsupport::BareRenderingEngine bare(size);
    bare.LoadToFirstFrameMs((url + "?bare").toUtf8());
    std::vector<double> times;
    for (int zap = 0; zap < zaps; ++zap) {
        QTest::qWait(300);
        times.push_back(bare.LoadToFirstFrameMs((url + QString("?bare=%1").arg(zap)).toUtf8()));
    }
    return benchsupport::Median(times);
}

// Zaps with Page Down through a catalogue group of `channels` entries, each
// its own address of the same local stream, in the real main window. Prints
// the key's handling up to the engine's loadfile (the window paints its
// status line and strip first, the library write is queued), and the key to
// the first frame shown, against the engine's own playback start of the same
// loads and against a bare engine zapping the same way and rendering at the
// size of the window's video area.
void ZapBench(const QString& url, int channels)
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    qputenv("XDG_CONFIG_HOME", (folder.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (folder.path() + "/data").toUtf8());
    std::vector<ChannelEntry> entries;
    for (int i = 0; i < channels; ++i)
        entries.push_back({QString("Channel %1").arg(i, 5, 10, QChar('0')), url + QString("?zap=%1").arg(i), "News",
                           "USA", i + 1});
    QString error;
    if (!CatalogueWriter::Write(folder.path() + "/Main2.db", entries, &error)) {
        std::printf("zap: skipped (catalogue: %s)\n", qPrintable(error));
        return;
    }
    QDir::setCurrent(folder.path());
    messagebox::SetHook([](const messagebox::Shown&) {});
    {
        CLumivaneDlg window;
        if (!window.Initialise()) {
            std::printf("zap: the main window could not start\n");
            return;
        }
        window.show();
        QTreeView* tree = window.ChannelBrowser().Tree();
        const QAbstractItemModel* model = tree->model();
        QModelIndex news;
        for (int i = 0; i < model->rowCount() && !news.isValid(); ++i) {
            if (model->index(i, 0).data().toString() == "News")
                news = model->index(i, 0);
        }
        if (!news.isValid()) {
            std::printf("zap: no News group\n");
            return;
        }
        tree->expand(news);
        tree->setCurrentIndex(model->index(0, 0, news));
        window.ChannelBrowser().OnCommand(CChannelDlg::ID_PLAY_SELECTED);
        window.activateWindow();
        QTest::qWaitForWindowActive(&window, 2000);

        qint64 firstFrameAt = -1;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(window.VideoView(), &VideoWidget::frameShown, &window, [&](bool first) {
            if (first && firstFrameAt < 0)
                firstFrameAt = clock.nsecsElapsed();
        });
        const auto waitForFirstFrame = [&] {
            QElapsedTimer wait;
            wait.start();
            while (firstFrameAt < 0 && wait.elapsed() < 20000)
                QTest::qWait(1);
        };
        waitForFirstFrame();
        std::vector<double> toLoad, toFrame, sessionOpen, engineStart;
        for (int zap = 0; zap < 15; ++zap) {
            QTest::qWait(300);
            firstFrameAt = -1;
            const QString before = window.CurrentChannel().address;
            const qint64 pressed = clock.nsecsElapsed();
            QTest::keyClick(&window, Qt::Key_PageDown);
            toLoad.push_back(double(clock.nsecsElapsed() - pressed) / 1e6);
            if (window.CurrentChannel().address == before) {
                std::printf("zap: Page Down did not zap\n");
                return;
            }
            waitForFirstFrame();
            if (firstFrameAt > 0) {
                toFrame.push_back(double(firstFrameAt - pressed) / 1e6);
                sessionOpen.push_back(double(window.Player().MsToFirstFrame()));
                engineStart.push_back(double(window.Player().MsToEngineStart()));
            }
        }
        const QSize videoSize = window.VideoView()->RenderSize();
        window.Destroy();
        const double bareStartMs = BareEngineZapMs(url, 15, videoSize);
        const double loadMedian = benchsupport::Median(toLoad);
        const double loadWorst = *std::max_element(toLoad.begin(), toLoad.end());
        const double frameMedian = benchsupport::Median(toFrame);
        std::printf("zap in a group of %d: key to loadfile %.2f ms median, %.2f ms worst of %zu (target < 5 ms)\n",
                    channels, loadMedian, loadWorst, toLoad.size());
        std::printf("zap: key to first frame %.1f ms median of %zu (%.2f x bare engine zap to its first frame "
                    "rendered at %dx%d %.1f ms, target <= 1.10 x)\n",
                    frameMedian, toFrame.size(), bareStartMs > 0 ? frameMedian / bareStartMs : 0.0,
                    videoSize.width(), videoSize.height(), bareStartMs);
        const double engineMedian = benchsupport::Median(engineStart);
        std::printf("zap: key to first frame against the engine's own playback start of the same loads %.0f ms: "
                    "%.2f x\n",
                    engineMedian, engineMedian > 0 ? frameMedian / engineMedian : 0.0);
        std::printf("zap: of which the player session's own open to first frame %.0f ms median\n",
                    benchsupport::Median(sessionOpen));
    }
    messagebox::SetHook(nullptr);
    QDir::setCurrent(previous);
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::UseHeadlessEnvironment();
    QApplication app(argc, argv);
    benchsupport::UseEngineLocale();
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));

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

    // Both engines are created once and opened and stopped the same way.
    benchsupport::BareRenderingEngine bareEngine(view.RenderSize());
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
        bare.push_back(bareEngine.LoadToFirstFrameMs(url.toUtf8()));
        bareEngine.Stop();
    }
    const double oursMs = benchsupport::Median(ours), bareMs = benchsupport::Median(bare);
    std::printf("first frame in widget: %.1f ms median of 5 (%.2f x bare engine's first frame rendered at the same "
                "size %.1f ms)\n",
                oursMs, bareMs > 0 ? oursMs / bareMs : 0.0, bareMs);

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

    ZapBench(url, 2000);
    return 0;
}
