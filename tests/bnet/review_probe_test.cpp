// Probes by an outside reviewer: the logon step's answer watch and the keep-alive across a lost
// connection, a new one and the session after it.
#include <gtest/gtest.h>

#include "connection_harness.h"

namespace quarvel::test {
namespace {

constexpr const char* kNoAnswer = "BNET: No answer to the logon within 30 seconds; disconnecting.";

struct Connected : ConnectionHarness {
    Connected() {
        connectDirect();
        connection.logon().ClientToken = 0x11111111;
        connection.logon().ServerToken = 0x22222222;
        bnet.clearSent();
        clearView();
    }
};

// A step left waiting when the connection drops must not end the next connection's attempt: neither the
// server's close nor a socket error nor the user's own reconnect leaves the old count running.
TEST(ReviewProbe, TheLogonWatchOfALostConnectionDoesNotEndTheNextOne) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Connected h;
        h.connection.tcp().SendStandardLogon();
        h.clock.advance(10000);
        if (way == 0) h.bnet.injectClosed();
        if (way == 1) h.bnet.injectError(10054, "reset");
        h.clock.advance(5000);
        h.connection.Connect();
        h.bnet.injectConnected();
        h.clock.advance(ConnectionManager::kLogonAnswerMs);
        EXPECT_FALSE(h.showsInOrder({kNoAnswer}));
        EXPECT_EQ(h.bnet.state(), SocketState::Connected);
    }
}

// The echo rule holds per connection: the keep-alive sent just before a reconnect does not keep the
// new connection from answering the server's first 0x00.
TEST(ReviewProbe, TheKeepAliveOfTheLastConnectionSilencesNothingInTheNext) {
    Connected h;
    h.connection.everyMinute();
    h.bnet.injectClosed();
    h.connection.Connect();
    h.bnet.injectConnected();
    h.bnet.clearSent();
    h.bnet.injectData(bncs(0x00, ""));
    EXPECT_EQ(h.sentIds(), std::vector<int>{0x00});
}

}  // namespace
}  // namespace quarvel::test
