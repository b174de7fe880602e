// In-memory socket: records what the code under test sends and injects what the peer does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ports/transport.h"

namespace quarvel::test {

class FakeTransport : public Transport {
  public:
    void setEvents(TransportEvents events) override { events_ = std::move(events); }
    // Records the address and waits in Connecting until the test injects connected() or error().
    void connect(const std::string& host, uint16_t port) override;
    // Recorded in every state, so a send on a closed socket shows up in the test.
    void send(std::string_view bytes) override { sent_.emplace_back(bytes); }
    void close() override;
    [[nodiscard]] SocketState state() const override { return state_; }

    void setState(SocketState state) { state_ = state; }

    // Each injection sets the state the real socket would be in, then raises the event.
    void injectConnected();
    void injectData(std::string_view bytes);
    void injectClosed();
    void injectError(int number, std::string description);

    [[nodiscard]] const std::vector<std::string>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }
    [[nodiscard]] const std::string& host() const { return host_; }
    [[nodiscard]] uint16_t port() const { return port_; }
    [[nodiscard]] int connectCount() const { return connectCount_; }
    [[nodiscard]] int closeCount() const { return closeCount_; }

  private:
    TransportEvents events_;
    SocketState state_ = SocketState::Closed;
    std::vector<std::string> sent_;
    std::string host_;
    uint16_t port_ = 0;
    int connectCount_ = 0;
    int closeCount_ = 0;
};

}  // namespace quarvel::test
