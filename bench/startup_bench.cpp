// Start-up cost: from constructing the main window to its first paint, with
// the shipped skin, packs, icons and demo catalogue, against a bare engine
// start (create and initialise with no output) measured in the same run.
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

double MainWindowStartMs()
{
    QElapsedTimer t;
    t.start();
    auto window = std::make_unique<CLumivaneDlg>();
    if (!window->Initialise())
        return -1;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 5000))
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    window->Destroy();
    return ms;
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

    std::vector<double> ours, bare;
    for (int run = 0; run < 7; ++run) {
        ours.push_back(MainWindowStartMs());
        bare.push_back(BareEngineStartMs());
    }
    const double oursMs = benchsupport::Median(ours), bareMs = benchsupport::Median(bare);
    std::printf("main window ready (settings, pack, favourites, engine, skin, menus, browser): %.1f ms median of 7 "
                "(%.2f x bare engine start %.1f ms)\n",
                oursMs, bareMs > 0 ? oursMs / bareMs : 0.0, bareMs);
    return 0;
}
