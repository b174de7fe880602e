// One TCP socket. Events arrive on the event loop, one at a time, never from inside a call to this port.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarvel {

enum class SocketState { Closed, Connecting, Connected, Error };

struct TransportEvents {
    std::function<void()> connected;
    std::function<void(std::string_view bytes)> data;
    // The peer closed the connection. Our own close() raises no event.
    std::function<void()> closed;
    // A connect or transfer failed; number uses the classic socket error numbers (10053, 10054, 10060, 10061,
    // 11004).
    std::function<void(int number, std::string description)> error;
};

class Transport {
  public:
    virtual ~Transport() = default;
    virtual void setEvents(TransportEvents events) = 0;
    virtual void connect(const std::string& host, uint16_t port) = 0;
    virtual void send(std::string_view bytes) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual SocketState state() const = 0;
};

}  // namespace quarvel
