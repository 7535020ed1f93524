#include "app/CLumivaneApp.h"
#include "gui/DisplayCheck.h"
#include "platform/CommandLine.h"
#include "platform/TerminationSignals.h"
#include "settings/ProductInfo.h"

#include <QDir>
#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
    // Two heaps for all threads instead of one per thread that allocates at
    // once (the decoders, the renderer, the workers): 4 MB less peak memory
    // while playing, at the same CPU time.
    mallopt(M_ARENA_MAX, 2);
    TerminationSignals::InstallEarly();
    // The command line is read before anything needs a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const commandline::Parsed startup = commandline::Parse(arguments, QDir::currentPath());
    switch (startup.action) {
    case commandline::Action::Help:
        std::fputs(commandline::HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case commandline::Action::Version:
        std::printf("%s\n", productinfo::productLine.toString().toLocal8Bit().constData());
        return 0;
    case commandline::Action::Misuse:
        std::fprintf(stderr, "orvantix: %s; %s\n", startup.problem.toLocal8Bit().constData(),
                     commandline::UsageLine().toLocal8Bit().constData());
        return 2;
    case commandline::Action::Run:
        break;
    }
    if (const QString why = displaycheck::WhyNoDisplay(); !why.isEmpty()) {
        std::fprintf(stderr, "orvantix: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    CLumivaneApp app(argc, argv);
    return app.Run(startup);
}
