#include "app/CLumivaneApp.h"
#include "gui/DisplayCheck.h"
#include "platform/TerminationSignals.h"

#include <cstdio>

int main(int argc, char** argv)
{
    TerminationSignals::InstallEarly();
    if (const QString why = displaycheck::WhyNoDisplay(); !why.isEmpty()) {
        std::fprintf(stderr, "orvantix: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    CLumivaneApp app(argc, argv);
    return app.Run();
}
