/*
 * Drives the in-memory transport: connect and close only record calls and move the state. Each
 * inject call sets the state and then fires the matching handler. Handlers run through copies, so
 * one that replaces the events mid-call does not destroy itself.
 */
#include "fakes/fake_transport.h"

#include <utility>

namespace quarvel::test {

namespace {

// A handler may call setEvents() or close() on this transport; call a copy so it outlives that.
template <typename Handler, typename... Args>
void raise(const Handler& handler, Args&&... args) {
    // With no handler set, an injection changes only the state.
    if (!handler) return;
    Handler copy = handler;
    copy(std::forward<Args>(args)...);
}

}  // namespace

void FakeTransport::connect(const std::string& host, uint16_t port) {
    host_ = host;
    port_ = port;
    ++connectCount_;
    // No event fires here; the test follows with injectConnected() or injectError().
    state_ = SocketState::Connecting;
}

void FakeTransport::close() {
    ++closeCount_;
    // Raises no closed event, unlike injectClosed, and counts every call, even on a socket already
    // closed.
    state_ = SocketState::Closed;
}

void FakeTransport::injectConnected() {
    state_ = SocketState::Connected;
    raise(events_.connected);
}

void FakeTransport::injectData(std::string_view bytes) { raise(events_.data, bytes); }

void FakeTransport::injectClosed() {
    state_ = SocketState::Closed;
    raise(events_.closed);
}

void FakeTransport::injectError(int number, std::string description) {
    state_ = SocketState::Error;
    raise(events_.error, number, std::move(description));
}

}  // namespace quarvel::test
