// Start-up cost: from constructing the main window to its first paint, with
// the shipped skin, packs, icons and demo catalogue, and on to the engine
// started right after it, against a bare engine start (create and initialise
// with no output) measured in the same run.
#include "BareEngine.h"
#include "app/CLumivaneDlg.h"
#include "platform/Folders.h"
#include "gui/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <mpv/client.h>

namespace {

double BareEngineStartMs()
{
    QElapsedTimer t;
    t.start();
    mpv_handle* m = benchsupport::CreateBareEngine();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    mpv_terminate_destroy(m);
    return ms;
}

// Milliseconds to the window on screen, and to the engine started after it.
std::pair<double, double> MainWindowStartMs()
{
    QElapsedTimer t;
    t.start();
    auto window = std::make_unique<CLumivaneDlg>();
    if (!window->Initialise())
        return {-1, -1};
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 5000))
        return {-1, -1};
    const double shownMs = double(t.nsecsElapsed()) / 1e6;
    if (!QTest::qWaitFor([&] { return window->EngineStarted() || window->EngineFailed(); }, 5000)
        || window->EngineFailed())
        return {shownMs, -1};
    const double engineMs = double(t.nsecsElapsed()) / 1e6;
    window->Destroy();
    return {shownMs, engineMs};
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::UseHeadlessEnvironment();
    QApplication app(argc, argv);
    benchsupport::UseEngineLocale();
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));
    messagebox::SetHook([](const messagebox::Shown&) {});
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    std::vector<double> shown, started, bare;
    for (int run = 0; run < 7; ++run) {
        const auto [shownMs, engineMs] = MainWindowStartMs();
        shown.push_back(shownMs);
        started.push_back(engineMs);
        bare.push_back(BareEngineStartMs());
    }
    const double shownMs = benchsupport::Median(shown), startedMs = benchsupport::Median(started);
    const double bareMs = benchsupport::Median(bare);
    std::printf("main window on screen (settings, pack, favourites, skin, menus, browser): %.1f ms median of 7; "
                "engine started after it: %.1f ms (%.2f x bare engine start %.1f ms)\n",
                shownMs, startedMs, bareMs > 0 ? startedMs / bareMs : 0.0, bareMs);
    return 0;
}
