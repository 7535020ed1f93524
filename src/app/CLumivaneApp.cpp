#include "app/CLumivaneApp.h"

#include "platform/InstanceMarker.h"

#include <clocale>

CLumivaneApp::CLumivaneApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The engine refuses numeric locales other than "C".
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName("Orvantix");
}

int CLumivaneApp::Run()
{
    InstanceMarker marker("OrvantixMutex");
    return 0;
}
