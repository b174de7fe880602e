// The reconnect rules as a pure function: what happened in, the next wait out.
#include "bnet/reconnect_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel {
namespace {

using In = ReconnectInput;

// State expected after one input: whether the timer is armed, which wait it holds, that wait's
// length in ms through waitMs, and whether this step asked for a reconnect.
struct Expect {
    bool armed;
    Wait wait;
    uint32_t ms;
    bool reconnect = false;
};

// Runs the inputs from the state after an attempt started and checks the state after each.
void run(const char* name, std::vector<std::pair<In, Expect>> steps, ReconnectState start = {}) {
    SCOPED_TRACE(name);
    // Every scenario starts from the state that AttemptStarted produces, which in these
    // expectations is the armed 20000 ms Watchdog.
    ReconnectState s = decideReconnect(start, In::AttemptStarted).next;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [input, expect] = steps[i];
        const ReconnectStep step = decideReconnect(s, input);
        s = step.next;
        EXPECT_EQ(s.armed, expect.armed);
        EXPECT_EQ(s.wait, expect.wait);
        // Also pins the wait-to-milliseconds table for each wait a scenario reaches.
        EXPECT_EQ(waitMs(s.wait), expect.ms);
        EXPECT_EQ(step.reconnect, expect.reconnect);
    }
}

// After the first scenario's ChatError, the first Tick reconnects and moves to SlowRetry. A second
// ChatError with no ChatData stays at 30000 ms. After ChatData arrives, the next ChatError is back
// to QuickRetry 300.
TEST(ReconnectPolicy, Phases) {
    run("quick retry once, then thirty seconds", {{In::ChatError, {true, Wait::QuickRetry, 300}},
                                                  {In::Tick, {true, Wait::SlowRetry, 30000, true}},
                                                  {In::AttemptStarted, {true, Wait::Watchdog, 20000}},
                                                  {In::ChatError, {true, Wait::SlowRetry, 30000}},
                                                  {In::ChatData, {true, Wait::SlowRetry, 30000}},
                                                  {In::ChatError, {true, Wait::QuickRetry, 300}}});
    // The first reset waits 1000 ms. A second reset without data switches to LongWait, and only
    // the seventh Tick in it asks for a reconnect.
    run("two resets without data wait six counted minutes",
        {{In::ChatReset, {true, Wait::ResetRetry, 1000}},
         {In::Tick, {true, Wait::ResetRetry, 1000, true}},
         {In::AttemptStarted, {true, Wait::Watchdog, 20000}},
         {In::ChatReset, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000}},
         {In::Tick, {true, Wait::LongWait, 60000, true}}});
    // FloodDisconnect leaves the Watchdog running but makes the next reset go straight to LongWait
    // without the 1000 ms step.
    run("the flood-disconnect packet arms the IP-ban check",
        {{In::FloodDisconnect, {true, Wait::Watchdog, 20000}},
         {In::ChatReset, {true, Wait::LongWait, 60000}}});
    // The first BNLS error retries after 100 ms. A second one after a new attempt escalates to the
    // 30000 ms wait.
    run("BNLS failures retry at once, then wait", {{In::BnlsError, {true, Wait::BnlsRetry, 100}},
                                                   {In::Tick, {true, Wait::BnlsRetry, 100, true}},
                                                   {In::AttemptStarted, {true, Wait::Watchdog, 20000}},
                                                   {In::BnlsError, {true, Wait::SlowRetry, 30000}}});
    // Stop disarms without changing the wait, and Resume re-arms it. LogonPassed replaces LongWait
    // with the Watchdog, whose first Tick reconnects.
    run("stop, resume and the logon's re-arm", {{In::Stop, {false, Wait::Watchdog, 20000}},
                                                {In::Resume, {true, Wait::Watchdog, 20000}},
                                                {In::KeyInUse, {true, Wait::LongWait, 60000}},
                                                {In::LogonPassed, {true, Wait::Watchdog, 20000}},
                                                {In::Tick, {true, Wait::Watchdog, 20000, true}}});
}

// ticks counts the Tick that reconnects too. The cap of 20 ends the loop if no reconnect ever
// comes.
TEST(ReconnectPolicy, KeyInUseReconnectsAtTheTenthMinute) {
    ReconnectState s = decideReconnect({}, In::KeyInUse).next;
    int ticks = 0;
    for (bool reconnect = false; !reconnect && ticks < 20; ++ticks) {
        const ReconnectStep step = decideReconnect(s, In::Tick);
        s = step.next;
        reconnect = step.reconnect;
    }
    EXPECT_EQ(ticks, 10);
}

// restart tells the caller to begin counting its wait again. It is set by AttemptStarted from the
// default state and by LogonPassed even though the wait stays Watchdog. Resume, ChatData and a
// Watchdog Tick do not set it. A Tick that turns QuickRetry into SlowRetry does set it.
TEST(ReconnectPolicy, OnlyANewWaitRestartsTheCount) {
    const ReconnectState running = decideReconnect({}, In::AttemptStarted).next;
    EXPECT_TRUE(decideReconnect({}, In::AttemptStarted).restart);
    EXPECT_TRUE(decideReconnect(running, In::LogonPassed).restart);
    EXPECT_FALSE(decideReconnect(running, In::Resume).restart);
    EXPECT_FALSE(decideReconnect(running, In::ChatData).restart);
    EXPECT_FALSE(decideReconnect(running, In::Tick).restart);
    const ReconnectState quick = decideReconnect(running, In::ChatError).next;
    EXPECT_TRUE(decideReconnect(quick, In::Tick).restart);  // 300 becomes 30000
    EXPECT_EQ(waitMs(Wait::Initial), 10000u);
}

}  // namespace
}  // namespace quarvel
