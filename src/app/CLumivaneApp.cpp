#include "app/CLumivaneApp.h"

#include "app/CLumivaneDlg.h"
#include "app/DesktopLink.h"
#include "platform/InstanceMarker.h"
#include "gui/MessageBox.h"
#include "platform/TerminationSignals.h"

#include <QPointer>
#include <QTimer>
#include <clocale>

CLumivaneApp::CLumivaneApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The engine refuses numeric locales other than "C".
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName("Orvantix");
    setDesktopFileName("orvantix");
    setQuitOnLastWindowClosed(false);
}

int CLumivaneApp::Run(const commandline::Parsed& startup)
{
    InstanceMarker marker("OrvantixMutex");
    CLumivaneDlg mainWindow;
    QPointer<CLumivaneDlg> window = &mainWindow;
    // A kill, Ctrl+C or the end of the desktop session closes the window the
    // way its close button does, so the run's changes are saved. It may come
    // while a message box of the start-up is open: the box closes, no other
    // appears, and the window ends as soon as its start-up has.
    bool ending = false;
    auto closeMainWindow = [window, &ending] {
        ending = true;
        messagebox::StopShowing();
        if (window)
            window->CloseFromOutside();
    };
    TerminationSignals signalsToClose(closeMainWindow);
    QObject::connect(this, &QGuiApplication::commitDataRequest, this, closeMainWindow);

    if (!mainWindow.Initialise()) {
        mainWindow.Destroy();
        return 1;
    }
    DesktopLink desktop(mainWindow, QDBusConnection::sessionBus());
    if (startup.kind != commandline::TargetKind::None) {
        // Queued, so it runs once the window's loop has shown it.
        QTimer::singleShot(0, &mainWindow, [window, startup] {
            if (window)
                window->OpenStartTarget(startup);
        });
    } else {
        // The last channel, when the user chose to start with it; a channel
        // on the command line wins.
        QTimer::singleShot(0, &mainWindow, [window] {
            if (window)
                window->ResumeLastChannel();
        });
    }
    if (!ending)
        mainWindow.exec();
    mainWindow.Destroy();
    return mainWindow.EngineFailed() ? 1 : 0;
}
