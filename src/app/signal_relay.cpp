/*
 * Turns POSIX signals into callbacks on the Qt event loop through a socket pair. The handler
 * writes each signal number as one byte into the write end. A QSocketNotifier on the read end then
 * calls onSignal_ from the event loop. watch() creates the pair on its first call and installs the
 * handler for every number it is given.
 */
#include "app/signal_relay.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace quarvel {
namespace {

// The write end for the handler, which may touch nothing else.
int relayFd = -1;

// The handler calls only write(), which is async-signal-safe; if the write fails because the
// buffer is full, that signal is lost.
void relay(int signal) {
    const auto byte = static_cast<unsigned char>(signal);
    (void)!write(relayFd, &byte, 1);
}

}  // namespace

SignalRelay::SignalRelay(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {}

SignalRelay::~SignalRelay() {
    if (fds_[0] < 0) return;
    notifier_.reset();
    // Stops the handler from writing into a descriptor that is about to be closed; the handlers
    // stay installed.
    relayFd = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

bool SignalRelay::watch(std::initializer_list<int> numbers) {
    if (fds_[0] < 0) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return false;
        fcntl(fds_[1], F_SETFL, O_NONBLOCK);  // a flood of signals never blocks the handler
        relayFd = fds_[1];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            unsigned char byte = 0;
            // Reads one byte per activation; bytes still waiting make the notifier fire again.
            if (read(fds_[0], &byte, 1) == 1) onSignal_(byte);
        });
    }
    struct sigaction action {};
    action.sa_handler = relay;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts slow system calls that the signal interrupts instead of failing them
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int s : numbers) sigaction(s, &action, nullptr);
    return true;
}

}  // namespace quarvel
