// What the subsystems above the connection learn of a session's life, and the packets they decode.
#pragma once

#include <cstdint>

#include "core/products.h"

namespace quarvel {

class Packet;

class SessionEvents {
  public:
    virtual ~SessionEvents() = default;
    // The authentication info (0x50) went out: a Warcraft III logon carries a clan, any other none.
    virtual void logonStarted(const Product& product) = 0;
    // The join request went out after a passed logon: the outgoing queue's flood credit starts over.
    virtual void chatEntered() = 0;
    // The session ended, by whatever path (peer close, error, failed logon, the owner's disconnect, a new
    // attempt over a running one): views, clan, roster and channel label go back to idle. Once per session.
    virtual void sessionEnded() = 0;
    // A received packet the connection does not decode (the clan packets), its body at the cursor;
    // returns whether it was one the subsystem handles.
    [[nodiscard]] virtual bool otherPacket(uint8_t id, Packet& body) = 0;
};

}  // namespace quarvel
