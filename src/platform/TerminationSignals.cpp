/*
 * The signal handler writes the signal number as one byte into a socket pair. A QSocketNotifier on
 * the other end then runs the handler from the event loop. The pair is created once and shared.
 * InstallEarly may run before the constructor, and a byte written in that time stays in the socket
 * until the notifier reads it.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void WriteSignal(int signo)
{
    const char byte = char(signo);
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

void TerminationSignals::InstallEarly()
{
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            return;
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> handler, QObject* parent)
    : QObject(parent)
    , onSignal(std::move(handler))
{
    InstallEarly();
    if (signalPipe[0] < 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        // One byte is read per activation, so each signal that is still pending leads to its own
        // call.
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        if (onSignal)
            onSignal();
    });
}

TerminationSignals::~TerminationSignals()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
}
