// What the protection features use of the outgoing queue: the ban queue, the direct ban path, the send
// credit they charge and drain, and load mode.
#pragma once

#include <cstdint>
#include <string_view>

#include "channel/line_queue.h"

namespace quarvel {

class ProtectionQueue : public QueueControl {
  public:
    // Adds a ban to the ban queue; `start` sends the next ban now when the credit allows.
    virtual void QueueBan(std::string_view line, bool start) = 0;
    // The direct path of the protection bans: sent at once without echo and charged to the server's quota.
    // While that quota would refuse it, the ban waits at the head of the ban queue instead (false).
    virtual bool SendBanNow(std::string_view line) = 0;
    // 0: a line of `length` may go now and the credit is charged; otherwise the wait in ms, nothing charged.
    [[nodiscard]] virtual int32_t RequiredDelay(int32_t length) = 0;
    [[nodiscard]] virtual int32_t sendCredit() const = 0;
    [[nodiscard]] virtual bool LoadMode() const = 0;
    // The once-a-second flood housekeeping: drain the credit at `msPerUnit`, and move the queue up when
    // its head is free and a line stands behind it.
    virtual void drainCredit(int32_t msPerUnit) = 0;
    virtual void freeBlankHead() = 0;
    // Whether the connection logs on as Diablo II, whose users are banned as "*" + account.
    [[nodiscard]] virtual bool onDiablo() const = 0;
};

}  // namespace quarvel
