// What the channel reads of the connection: which session is live and what the attempt started from.
#pragma once

#include <cstdint>

#include "bnet/logon_attempt.h"

namespace quarvel {

class ConnectionFacts {
  public:
    virtual ~ConnectionFacts() = default;
    // The connection number chat events carry; events of another number belong to an ended session.
    [[nodiscard]] virtual uint32_t session() const = 0;
    [[nodiscard]] virtual const LogonAttempt& attempt() const = 0;
    // Tick count when the connection started.
    [[nodiscard]] virtual uint32_t ConnectStartTick() const = 0;
};

}  // namespace quarvel
