#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a call on the GUI thread, so a logout or a
// kill closes the program through its ordinary closing path.
class TerminationSignals : public QObject {
public:
    // Catches the signals from the first moment of the process; one that
    // arrives before the window exists is acted on once it does.
    static void InstallEarly();

    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> onSignal;
    QSocketNotifier* notifier = nullptr;
};
