// Asynchronous IPv4 look-up of a host name, for the SOCKS4 proxy target (SOCKS4 carries only an address).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ports/async_call.h"

namespace quarvel {

using Ipv4Address = std::array<uint8_t, 4>;

class HostLookup {
  public:
    using Done = std::function<void(std::optional<Ipv4Address>)>;
    virtual ~HostLookup() = default;
    // Looks up the first IPv4 address of a host name or dotted address. `done` runs once, later on the event
    // loop (never inside this call), with nullopt when there is none; it never runs once the returned handle
    // is cancelled or destroyed. Cancelling one look-up leaves every other running.
    [[nodiscard]] virtual AsyncCall lookupIpv4(const std::string& host, Done done) = 0;
};

}  // namespace quarvel
