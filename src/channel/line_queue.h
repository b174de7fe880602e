// The way out for every chat line: the outgoing queue, as the greeter and the event handlers see it.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel {

class LineQueue {
  public:
    virtual ~LineQueue() = default;
    // Priorities: 4 version replies and overflow, 3 bans, 2 kicks, squelches, designations and rejoins,
    // 1 talk, whispers and notices.
    virtual void QueueLine(std::string_view text, int16_t priority) = 0;
};

}  // namespace quarvel

namespace quarvel {

// The rest of the queue the event handlers drive.
class QueueControl : public LineQueue {
  public:
    // A leaving user's queued bans go with him.
    virtual void SmartBanPurge(std::string_view name) = 0;
    virtual void chargeCredit(int32_t units) = 0;
    virtual void resetCreditTick() = 0;
    // Every error line of the server, so the queue can notice the server's own line quota.
    virtual void onServerError(std::string_view text) = 0;
    // Every information line of the server: its welcome and version lines tell what kind of server it is.
    virtual void onServerInfo(std::string_view /*text*/) {}
};

}  // namespace quarvel
