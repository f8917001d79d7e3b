/*
 * Turns the three termination signals into one Qt signal. The handler writes the signal number as
 * one byte into a non-blocking pipe, a socket notifier on the read end wakes the event loop, and
 * readPipe drains the pipe and emits once. The pipe descriptors are global, and an open read end
 * marks that a watcher already exists.
 */
#include "platform/desktop/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sb::platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
// The pipe from the handler to the event loop: a handler may only write.
int gPipe[2] = {-1, -1};

void OnSignal(int number) {
    // write may change errno inside the handler; the interrupted code gets its value back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    (void)!::write(gPipe[1], &byte, 1);
    errno = saved;
}

void RestoreDefaults() {
    for (const int s : kSignals) std::signal(s, SIG_DFL);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // An open pipe means another watcher holds the signals, so this one stays without a notifier
    // and ok() is false.
    if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals) {
        if (::sigaction(s, &action, nullptr) != 0) {
            RestoreDefaults();
            ::close(gPipe[0]);
            ::close(gPipe[1]);
            gPipe[0] = gPipe[1] = -1;
            return;
        }
    }
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    RestoreDefaults();
    delete notifier_;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::readPipe() {
    unsigned char byte = 0;
    int first = 0;
    while (::read(gPipe[0], &byte, 1) == 1)
        if (!first) first = byte;
    if (!first || told_) return;
    told_ = true;
    // Defaults come back before emitting, so a second signal ends the program even if handling the
    // first one hangs.
    RestoreDefaults();
    emit received(first);
}

}  // namespace sb::platform
