#pragma once

#include "platform/CommandLine.h"

#include <QApplication>

// The one application object: prepares the process, runs the main window
// until it is closed and reports how the run ended.
class CLumivaneApp : public QApplication {
public:
    CLumivaneApp(int& argc, char** argv);

    // Exit code: 0 after a normal close, 1 after the player error. What the
    // command line names plays as soon as the window is shown.
    int Run(const commandline::Parsed& startup = {});
};
