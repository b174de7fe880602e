// When the bot tries again: a pure function from what happened to the next wait. The reconnect timer only
// carries out its answer.
#pragma once

#include <cstdint>

namespace quarvel {

enum class Wait : uint8_t {
    Initial,     // 10 s: the timer's interval before any attempt set one
    Watchdog,    // 20 s: reconnect if the chat socket is not connected at the tick
    QuickRetry,  // 300 ms once after a failure, then SlowRetry
    SlowRetry,   // 30 s
    ResetRetry,  // 1 s after a first reset (10053/10054), the IP-ban check armed
    BnlsRetry,   // 100 ms after a BNLS failure
    LongWait,    // counted minutes (IP ban, CD-key in use), reconnecting at the tick after the last
};

[[nodiscard]] uint32_t waitMs(Wait wait);

struct ReconnectState {
    bool armed = false;  // the timer runs
    Wait wait = Wait::Initial;
    int minutesLeft = 0;        // of a LongWait
    bool quickRetried = false;  // a quick retry was used with no chat data since
    bool ipBanned = false;      // no chat data since the last reset or the flood-disconnect packet
    bool operator==(const ReconnectState&) const = default;
};

enum class ReconnectInput {
    AttemptStarted,  // Connect passed its checks
    Stop,            // nothing retrying can fix, or the owner's disconnect
    Resume,          // the timer runs again in the wait it had (chat socket connected, start-up auto-connect)
    LogonPassed,     // the watchdog takes over again
    ChatError,       // a chat socket error other than 10053/10054
    ChatReset,       // a chat socket error 10053 or 10054
    BnlsError,       // a BNLS error while the chat socket is not connected
    KeyInUse,        // the server reported the CD-key in use
    ChatData,        // bytes arrived on the chat socket
    FloodDisconnect,  // the server's flood-disconnect packet
    LogonUnanswered,  // the server left a logon step unanswered: the slow retry
    Tick,             // the timer fired
};

struct ReconnectStep {
    ReconnectState next;
    bool restart = false;    // the wait starts counting now, even if it is the one already running
    bool reconnect = false;  // Tick only: start a new attempt unless the chat socket is connected
    bool ipBanWait = false;  // ChatReset only: the reset came while ipBanned, the long wait begins
};

[[nodiscard]] ReconnectStep decideReconnect(const ReconnectState& now, ReconnectInput input);

}  // namespace quarvel
