/*
 * Maps each wait to milliseconds and turns the current state plus one input into the next state
 * and flags for the timer. decideReconnect changes only a copy of the state. The caller must store
 * step.next and act on restart and reconnect itself. Every failure input goes through arm, which
 * sets the wait and also asks for a restart.
 */
#include "bnet/reconnect_policy.h"

namespace quarvel {

uint32_t waitMs(Wait wait) {
    switch (wait) {
        case Wait::Initial:
            return 10000;
        case Wait::Watchdog:
            return 20000;
        case Wait::QuickRetry:
            return 300;
        case Wait::SlowRetry:
            return 30000;
        case Wait::ResetRetry:
            return 1000;
        case Wait::BnlsRetry:
            return 100;
        case Wait::LongWait:
            return 60000;
    }
    // Reached only for a value outside the enum; falls back to the watchdog interval.
    return 20000;
}

ReconnectStep decideReconnect(const ReconnectState& now, ReconnectInput input) {
    ReconnectStep step{now};
    ReconnectState& s = step.next;
    // Arming also sets armed, so an input that arms turns the timer back on even after Stop.
    const auto arm = [&](Wait wait) {
        s.armed = true;
        s.wait = wait;
        step.restart = true;
    };
    switch (input) {
        case ReconnectInput::AttemptStarted:
        case ReconnectInput::LogonPassed:
            arm(Wait::Watchdog);
            break;
        case ReconnectInput::Stop:
            s.armed = false;
            break;
        case ReconnectInput::Resume:
            s.armed = true;
            break;
        case ReconnectInput::ChatError:
            // One quick retry; a refusing server is not hammered several times a second.
            arm(s.quickRetried ? Wait::SlowRetry : Wait::QuickRetry);
            s.quickRetried = true;
            break;
        case ReconnectInput::ChatReset:
            // The first reset only marks ipBanned and retries after 1 s. A second reset with no
            // chat data in between starts a LongWait of six counted minutes.
            if (s.ipBanned) {
                arm(Wait::LongWait);
                s.minutesLeft = 6;
                step.ipBanWait = true;
            } else {
                arm(Wait::ResetRetry);
                s.ipBanned = true;
            }
            break;
        case ReconnectInput::BnlsError:
            arm(s.quickRetried ? Wait::SlowRetry : Wait::BnlsRetry);
            s.quickRetried = true;
            break;
        case ReconnectInput::KeyInUse:
            arm(Wait::LongWait);
            // Nine minutes counted down by ticks; quickRetried and ipBanned are left as they were.
            s.minutesLeft = 9;
            break;
        case ReconnectInput::ChatData:
            // Clears both flags, so the next error starts again from the quick retry and the next
            // reset from the 1 s retry.
            s.ipBanned = false;
            s.quickRetried = false;
            break;
        case ReconnectInput::FloodDisconnect:
            // Sets ipBanned without arming, so the next reset goes straight to the long wait.
            s.ipBanned = true;
            break;
        case ReconnectInput::LogonUnanswered:
            arm(Wait::SlowRetry);
            break;
        case ReconnectInput::Tick:
            // During a LongWait a tick only counts down: with minutesLeft 6, six ticks decrement
            // it and the seventh requests the reconnect.
            if (s.wait == Wait::LongWait && s.minutesLeft > 0) {
                --s.minutesLeft;
                break;
            }
            // Every other tick requests a reconnect, the watchdog's included; the caller skips it
            // when the chat socket is connected.
            step.reconnect = true;
            // The quick retry is used once; whatever follows waits longer.
            if (s.wait == Wait::QuickRetry) {
                // restart makes the timer take the 30 s interval now, so it does not fire again
                // after another 300 ms.
                s.wait = Wait::SlowRetry;
                step.restart = true;
            }
            break;
    }
    return step;
}

}  // namespace quarvel
