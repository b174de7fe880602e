/*
 * Drives ConnectionManager through the harness fakes. Each test calls Connect, injects connects,
 * data, errors and closes on the fake chat and BNLS transports, and moves the virtual clock. It
 * then checks the console lines, window titles, sent packets and the state of Timer1. Timer1 is
 * both the watchdog (20000) and the retry timer, and its interval shows which retry rule was
 * chosen. Every case builds a fresh harness, and some build several to compare situations side by
 * side.
 */
#include <gtest/gtest.h>

#include "connection_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// With local hashing and no game files written, Connect stops after its two start lines. No socket
// opens and Timer1 stays off.
TEST(Connect, MissingHashFilesOnOneLineAndNoSocket) {
    ConnectionHarness h;
    h.config.usebnls = false;
    h.connection.Connect();
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"BNET: Disconnected.", Orange}},
                                 {{"Attempting to connect...", Cyan}},
                                 {{"The following hash files are missing:", Orange},
                                  {" starcraft.exe storm.dll battle.snp", Red},
                                  {". Use BNLS or obtain the required files and place them in the correct "
                                   "folder.",
                                   Orange}}}));
    EXPECT_EQ(h.bnet.connectCount() + h.bnls.connectCount(), 0);
    EXPECT_FALSE(h.clock.isEnabled("Timer1"));
    EXPECT_EQ(h.desktop.titles, std::vector<std::string>{"Quarvel - (Connecting...)"});
}

// Both the key and the password are empty, but only the key is reported. The three lines are the
// two start lines plus that single complaint.
TEST(Connect, FirstMissingProfileValueOnly) {
    ConnectionHarness h;
    h.config.cdkey.clear();
    h.config.password.clear();
    h.connection.Connect();
    EXPECT_EQ(h.shown().back(),
              (Line{{"Please enter a CD-Key Before connecting to prevent IPBan by Battle.net", Orange}}));
    EXPECT_EQ(h.shown().size(), 3u);
    EXPECT_EQ(h.bnls.connectCount(), 0);
}

// The product is checked before any socket is opened when hashing is local.
TEST(Connect, InvalidProductWithLocalHashing) {
    ConnectionHarness h;
    h.config.usebnls = false;
    h.config.product = "STAR";
    h.connection.Connect();
    EXPECT_EQ(h.shown().back(), (Line{{"[STAR] Invalid product...", Red}}));
}

// With plug on, the attempt is marked spoof. BNLS goes first on port 9367, and the chat socket
// follows on 6112 only after BNLS connects. The 20000 watchdog is armed by Connect itself.
TEST(Connect, ThroughBnlsThenChat) {
    ConnectionHarness h;
    h.config.plug = true;
    h.connection.Connect();
    EXPECT_EQ(h.shown().back(), (Line{{"BNLS: Connecting(bnls.test)...", Cyan}}));
    EXPECT_EQ(h.bnls.host(), "bnls.test");
    EXPECT_EQ(h.bnls.port(), 9367);
    EXPECT_TRUE(h.connection.attempt().spoof);
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 20000u);
    EXPECT_TRUE(h.clock.isEnabled("Timer1"));
    h.bnls.injectConnected();
    EXPECT_EQ(h.shown().back(), (Line{{"BNET: Connecting (10.0.0.1)...", Cyan}}));
    EXPECT_EQ(h.bnet.port(), 6112);
    h.bnet.injectConnected();
    EXPECT_EQ(h.shown()[h.shown().size() - 2], (Line{{"BNET: Connected!", Green}}));
    EXPECT_EQ(h.shown().back(), (Line{{"[Bot] Using hardcoded VerByte (0xCF)", Yellow}}));
    // Protocol byte, 0x50, then 0x25 with 0 for the 0 ms ping.
    ASSERT_EQ(h.sentIds(), (std::vector<int>{-1, 0x50, 0x25}));
    EXPECT_EQ(Bytes(h.bnet.sent()[0]), Bytes(std::string("\x01", 1)));
    // The 0x50 body fields go in this order: dword 0, two four-letter codes, the version byte
    // widened to a dword, 20 zero bytes, then two null-terminated strings.
    EXPECT_EQ(Bytes(h.bnet.sent()[1]),
              Bytes(bncs(0x50, dword(0) + "68XI" + "RATS" + dword(0xCF) + std::string(20, '\0') + nt("USA") +
                                   nt("United States"))));
    EXPECT_EQ(Bytes(h.bnet.sent()[2]), Bytes(bncs(0x25, dword(0))));
}

// ProxyPort is left unset, so the proxy port falls back to 1080. The file names are written in
// mixed case and are still found. The server name needs answerAll before the proxy socket opens.
TEST(Connect, ProxyWithDefaultPortAndSocksRequest) {
    ConnectionHarness h;
    h.settings.UseProxy = true;
    h.settings.Proxy = "proxy.test";
    h.config.usebnls = false;
    h.config.server = "realm.example";
    h.dir.write("star/StarCraft.exe", "x");
    h.dir.write("star/Storm.dll", "x");
    h.dir.write("star/battle.snp", "x");
    h.connection.Connect();
    h.lookups.answerAll();
    EXPECT_TRUE(h.showsInOrder(
        {"Proxy port invalid or undefined, defaulting to 1080.", "SOCK: Connecting (proxy.test:1080)..."}));
    EXPECT_EQ(h.shown().back(), (Line{{"SOCK: Connecting (proxy.test:1080)...", Yellow}}));
    EXPECT_EQ(h.bnet.port(), 1080);
    h.bnet.injectConnected();
    // Until the proxy answers, only the proxy request is sent: no protocol byte and no 0x50.
    ASSERT_EQ(h.bnet.sent().size(), 1u);
    EXPECT_EQ(Bytes(h.bnet.sent()[0]),
              Bytes(hexBytes("04 01 17 E0 C0 00 02 07") + "anonymous" + std::string(1, '\0')));
    EXPECT_EQ(h.shown().back(), (Line{{"SOCK: Connected!", Yellow}}));
    // The grant may arrive together with the first packet of the server.
    h.bnet.injectData(hexBytes("00 5A 00 00 00 00 00 00") + bncs(0x25, dword(7)));
    EXPECT_TRUE(h.showsInOrder({"SOCK: Connected!", "SOCKS request granted!"}));
    // The two -1 entries are the proxy request and the protocol byte.
    EXPECT_EQ(h.sentIds(), (std::vector<int>{-1, -1, 0x50, 0x25}));
    EXPECT_EQ(Bytes(h.bnet.sent().back()), Bytes(bncs(0x25, dword(7))));
}

// Each reply must give the message paired with it, close the socket and leave Timer1 off, so a
// refused proxy is not retried.
TEST(Connect, SocksRejections) {
    const std::pair<const char*, const char*> cases[] = {
        {"00 5B 00 00 00 00 00 00", "SOCKS request rejected or failed."},
        {"00 5C 00 00 00 00 00 00",
         "SOCKS request rejected because SOCKS server could not IDENT the client (not a public server?)."},
        {"00 5D 00 00 00 00 00 00",
         "SOCKS request rejected Because the client program and the IDENT report different IDs (why are you "
         "running "
         "a IDENT server?)."},
        {"FF 00 04 00 00 00 00 00", "SOCKS request rejected or failed."},
    };
    for (const auto& [reply, message] : cases) {
        SCOPED_TRACE(reply);
        ConnectionHarness h;
        h.settings.UseProxy = true;
        h.settings.ProxyPort = 1080;
        h.prepareLocalHashing();
        h.connection.Connect();
        h.lookups.answerAll();
        h.bnet.injectConnected();
        // The split after three bytes makes the manager put the eight-byte reply together across
        // two reads.
        h.bnet.injectData(hexBytes(reply).substr(0, 3));  // the reply may come in pieces
        h.bnet.injectData(hexBytes(reply).substr(3));
        EXPECT_EQ(h.shown().back(), (Line{{message, Orange}}));
        EXPECT_EQ(h.bnet.state(), SocketState::Closed);
        EXPECT_FALSE(h.clock.isEnabled("Timer1"));
    }
}

// A name with no IPv4 address ends the attempt before any socket opens. Even an hour on the clock
// brings no retry.
TEST(Connect, ProxyWithAnUnknownServerName) {
    ConnectionHarness h;
    h.settings.UseProxy = true;
    h.settings.ProxyPort = 1080;
    h.config.server = "nowhere.invalid";
    h.prepareLocalHashing();
    h.connection.Connect();
    h.lookups.answerAll();
    EXPECT_EQ(h.bnet.connectCount(), 0);
    EXPECT_EQ(
        h.shown().back(),
        (Line{
            {"SOCK: Cannot find an IPv4 address for the server 'nowhere.invalid'; a SOCKS4 proxy needs one.",
             Orange}}));
    EXPECT_FALSE(h.clock.isEnabled("Timer1"));  // retrying cannot give the name an address
    h.clock.advance(3600000);
    EXPECT_EQ(h.bnet.connectCount(), 0);
}

// 70000 is above 65535, so the port falls back to 1080. The look-up is asynchronous: nothing
// connects until answer(0) arrives.
TEST(Connect, ProxyTargetLookedUpWithoutBlocking) {
    ConnectionHarness h;
    h.settings.UseProxy = true;
    h.settings.Proxy = "proxy.test";
    h.settings.ProxyPort = 70000;  // does not fit a port
    h.prepareLocalHashing();
    h.connection.Connect();
    EXPECT_EQ(h.lookups.hosts(), std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(h.bnet.connectCount(), 0);
    EXPECT_EQ(h.texts().back(), "Proxy port invalid or undefined, defaulting to 1080.");
    h.lookups.answer(0, Ipv4Address{10, 0, 0, 1});
    EXPECT_EQ(h.bnet.port(), 1080);
    EXPECT_EQ(h.texts().back(), "SOCK: Connecting (proxy.test:1080)...");

    // A look-up of an attempt that was given up is cancelled, and its answer never arrives.
    h.connection.Connect();
    // The second Connect starts look-up 1. DisconnectByCommand cancels it, so answering it later
    // leaves the command's line as the last one.
    h.connection.DisconnectByCommand();
    ASSERT_EQ(h.lookups.hosts().size(), 2u);
    EXPECT_EQ(h.lookups.cancelled(), 1u);
    h.lookups.answer(1, std::nullopt);
    EXPECT_EQ(h.texts().back(), "BNET: Disconnected. (Command)");
}

// A first refusal retries after 300. A second refusal in a row waits 30000, so 29999 ticks bring
// nothing and the next tick makes the third attempt.
TEST(Reconnect, QuickRetryOnceThenThirtySeconds) {
    ConnectionHarness h;
    h.connectDirect();
    h.bnet.injectError(10061, "Connection is forcefully rejected");
    EXPECT_EQ(h.shown()[h.shown().size() - 1],
              (Line{{"[BNET] Socket error #10061 - Connection is forcefully rejected", Orange}}));
    EXPECT_EQ(h.desktop.titles.back(), "Quarvel  - (Disconnected)");
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 300u);
    h.clock.advance(300);
    EXPECT_EQ(h.bnet.connectCount(), 2);
    h.bnet.injectError(10061, "Connection is forcefully rejected");
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 30000u);  // a second failure in a row waits
    h.clock.advance(29999);
    EXPECT_EQ(h.bnet.connectCount(), 2);
    h.clock.advance(1);
    EXPECT_EQ(h.bnet.connectCount(), 3);
    // Chat data between failures earns the quick retry back.
    h.bnet.injectConnected();
    // Even an empty 0x00 packet counts as chat data and resets the count of failures in a row.
    h.bnet.injectData(bncs(0x00, ""));
    h.bnet.injectError(10060, "Connection timed out");
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 300u);
}

TEST(Reconnect, DnsErrorExplainsItself) {
    ConnectionHarness h;
    h.connectDirect();
    // Error 11004 gets its own red explanation in place of the plain socket-error line.
    h.bnet.injectError(11004, "Valid name, no data record of requested type");
    EXPECT_EQ(h.shown().back()[0].color, Red);
    EXPECT_EQ(h.shown().back()[0].text.substr(0, 19), "This is a DNS Error");
}

// A first reset waits 1000. A second reset with no data received in between sets Timer1 to 60000
// and counts minutes. After 6 × 60000 = 360000 ticks there are still two attempts, and only the
// seventh tick makes the third.
TEST(Reconnect, TwoResetsWithoutDataWaitForTheIpBan) {
    ConnectionHarness h;
    h.connectDirect();
    h.bnet.injectError(10054, "Connection is reset by remote side");
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 1000u);
    h.clock.advance(1000);
    EXPECT_EQ(h.bnet.connectCount(), 2);
    h.bnet.injectConnected();
    h.bnet.injectError(10054, "Connection is reset by remote side");
    EXPECT_EQ(h.texts().back(),
              "Error #10053/10054 most likly means you are IPbanned.  Reconnecting in 6 minutes.");
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 60000u);
    h.clock.advance(6 * 60000);
    EXPECT_EQ(h.bnet.connectCount(), 2);
    h.clock.advance(60000);  // the seventh minute
    EXPECT_EQ(h.bnet.connectCount(), 3);
}

TEST(Reconnect, DataBetweenResetsIsNoIpBan) {
    ConnectionHarness h;
    h.connectDirect();
    h.bnet.injectError(10054, "Connection is reset by remote side");
    h.clock.advance(1000);
    h.bnet.injectConnected();
    // A single byte, not even a whole header, is enough to count as data.
    h.bnet.injectData(std::string("\xFF", 1));  // one byte of chat data
    h.bnet.injectError(10054, "Connection is reset by remote side");
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 1000u);
}

TEST(Reconnect, KeyInUseWaitsTenMinutes) {
    ConnectionHarness h;
    h.connectDirect();
    // A 0x51 reply with code 0x201 and an owner name closes the socket. After 9 × 60000 ticks
    // nothing has happened, and the tenth minute makes the second attempt.
    h.bnet.injectData(bncs(0x51, dword(0x201) + nt("someone")));
    EXPECT_EQ(h.shown()[h.shown().size() - 2],
              (Line{{"BNET: (0x51-0x0201) CD-key in use: someone", Orange}}));
    EXPECT_EQ(h.shown().back(), (Line{{">> Next attempt in 10 minutes...", Yellow}}));
    EXPECT_EQ(h.bnet.state(), SocketState::Closed);
    h.clock.advance(9 * 60000);
    EXPECT_EQ(h.bnet.connectCount(), 1);
    h.clock.advance(60000);
    EXPECT_EQ(h.bnet.connectCount(), 2);
}

TEST(Reconnect, WatchdogAndTheOwnersDisconnect) {
    ConnectionHarness h;
    h.connectDirect();
    // The socket is left Connecting with no event, so only the 20000 watchdog can move it. It then
    // logs the reconnect lines in order and opens a second connection.
    h.bnet.setState(SocketState::Connecting);  // the server never answers
    h.clock.advance(20000);
    EXPECT_TRUE(h.showsInOrder({"Attempting to Reconnect....", "BNET: Disconnected.",
                                "Attempting to connect...", "BNET: Connecting (10.0.0.1)..."}));
    EXPECT_EQ(h.bnet.connectCount(), 2);

    h.bnet.injectConnected();
    // A disconnect by command stops all retrying: an hour later there are still only two attempts.
    h.connection.DisconnectByCommand();
    EXPECT_EQ(h.texts().back(), "BNET: Disconnected. (Command)");
    EXPECT_EQ(h.desktop.titles.back(), "Quarvel  - (Disconnected)");
    h.clock.advance(3600000);
    EXPECT_EQ(h.bnet.connectCount(), 2);
}

TEST(Reconnect, PeerCloseReconnectsAtTheWatchdog) {
    ConnectionHarness h;
    h.connectDirect();
    h.chat.ChatReady = true;
    // A close from the peer clears ChatReady at once, but reconnecting waits for the watchdog. The
    // two Disconnected titles differ in spacing, and both are expected as written.
    h.bnet.injectClosed();
    EXPECT_EQ(h.shown().back(), (Line{{"BNET: Disconnected.", Orange}}));
    EXPECT_FALSE(h.chat.ChatReady);
    EXPECT_EQ(h.desktop.titles,
              (std::vector<std::string>{"Quarvel - (Connecting...)", "Quarvel - (Disconnected)",
                                        "Quarvel  - (Disconnected)"}));
    h.clock.advance(20000);
    EXPECT_EQ(h.bnet.connectCount(), 2);
}

TEST(Connect, ANewAttemptForgetsTheOldLogon) {
    ConnectionHarness h;
    h.connectDirect();
    h.chat.ChatReady = true;
    h.chat.JustLoggedOn = true;
    // Connect clears both flags before anything else.
    h.connection.Connect();
    EXPECT_FALSE(h.chat.ChatReady);  // queued lines must not reach the next connection before its logon
    EXPECT_FALSE(h.chat.JustLoggedOn);
}

TEST(Bnls, AVersionCheckThatCannotBeAnsweredEndsTheAttempt) {
    ConnectionHarness h;
    h.connection.Connect();
    h.bnls.injectConnected();
    h.bnet.injectConnected();
    // Closing an idle BNLS socket leaves the chat socket open. The 0x50 that arrives later needs
    // BNLS, so it ends the attempt, and the watchdog then starts BNLS over.
    h.bnls.injectClosed();  // idle: nothing waits on it
    EXPECT_EQ(h.bnet.state(), SocketState::Connected);
    h.bnet.injectData(bncs(0x50, dword(0) + dword(0x1234) + dword(0) + std::string(8, '\0') +
                                     nt("ver-IX86-1.mpq") + nt("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A^B")));
    EXPECT_EQ(h.shown().back(), (Line{{"BNLS: Socket state isn't connected.", Orange}}));
    EXPECT_EQ(h.bnet.state(), SocketState::Closed);
    h.clock.advance(20000);  // the watchdog starts over
    EXPECT_EQ(h.bnls.connectCount(), 2);

    ConnectionHarness waiting;
    waiting.connection.Connect();
    waiting.bnls.injectConnected();
    waiting.bnet.injectConnected();
    waiting.bnet.injectData(bncs(0x50, dword(0) + dword(0x1234) + dword(0) + std::string(8, '\0') +
                                           nt("ver-IX86-1.mpq") +
                                           nt("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A^B")));
    // Here BNLS closes while the version check waits on it. The close itself prints its line and
    // takes the chat socket down.
    waiting.bnls.injectClosed();
    EXPECT_EQ(waiting.shown().back(), (Line{{"BNLS:  Closed", Orange}}));
    EXPECT_EQ(waiting.bnet.state(), SocketState::Closed);
}

TEST(Bnls, ClosingWhileOnlineIsSilentAndErrorsRetryAtOnce) {
    ConnectionHarness h;
    h.connection.Connect();
    h.bnls.injectConnected();
    h.bnet.injectConnected();
    const size_t before = h.view.lines.size();
    // Once chat is connected, a BNLS close adds no console line at all.
    h.bnls.injectClosed();
    EXPECT_EQ(h.view.lines.size(), before);
    EXPECT_EQ(h.bnet.state(), SocketState::Connected);

    ConnectionHarness e;
    e.connection.Connect();
    // A BNLS error before chat retries after 100. A second error in a row backs off to 30000.
    e.bnls.injectError(10061, "Connection is forcefully rejected");
    EXPECT_EQ(e.shown().back(),
              (Line{{"[BNLS] Connection error #:10061 Connection is forcefully rejected", Orange}}));
    EXPECT_EQ(e.clock.intervalOf("Timer1"), 100u);
    e.clock.advance(100);
    EXPECT_EQ(e.bnls.connectCount(), 2);
    e.bnls.injectError(10061, "Connection is forcefully rejected");
    EXPECT_EQ(e.clock.intervalOf("Timer1"), 30000u);  // a BNLS server that keeps refusing is not hammered

    ConnectionHarness online;
    online.connection.Connect();
    online.bnls.injectConnected();
    online.bnet.injectConnected();
    // A BNLS error while chat is up leaves Timer1 on the 20000 watchdog rather than a retry
    // interval.
    online.bnls.injectError(10053, "Connection is aborted due to timeout or other failure");
    EXPECT_EQ(online.clock.intervalOf("Timer1"), 20000u);  // the chat connection keeps its watchdog
}

TEST(Stream, BrokenLengthClosesTheConnection) {
    ConnectionHarness h;
    h.connectDirect();
    // The length field says 2, which is shorter than the four-byte header, so the stream cannot be
    // cut. The manager prints the error and closes the socket.
    h.bnet.injectData(hexBytes("FF 00 02 00 FF 00"));
    EXPECT_EQ(h.texts().back(), "Error: Invalid Battle.Net packet received, ignoring...");
    EXPECT_EQ(h.bnet.state(), SocketState::Closed);
    // The next connection starts with an empty stream.
    h.bnet.injectConnected();
    h.bnet.clearSent();
    // A lone 0x00 is answered with a lone 0x00, which shows that no stale bytes from before were
    // kept.
    h.bnet.injectData(bncs(0x00, ""));
    EXPECT_EQ(h.sentIds(), std::vector<int>{0x00});
}

// Random arrivals, mostly well-framed and often well-formed, checked after every one: the bot is never in
// chat on a closed socket, holds at most one key handle, buffers less than one packet and never stalls.
TEST(Stream, RandomBytesKeepTheInvariants) {
    // A linear congruential generator keeps every round reproducible. From seed 12345 the first
    // draw is 220, so round 0 opens with case 4.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    auto randomBytes = [&](int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) bytes += static_cast<char>(next());
        return bytes;
    };
    // This builds a 0x0F body: an event number below 24, two random dwords, 12 zero bytes and two
    // one-letter strings.
    const auto event = [&] {
        return dword(next() % 24) + dword(next()) + dword(next()) + std::string(12, '\0') + nt("u") + nt("t");
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ConnectionHarness h;
        h.connectDirect();
        // A round stops early once the chat socket leaves Connected, for example after a broken
        // stream or a key error.
        for (int chunk = 0; chunk < 20 && h.bnet.state() == SocketState::Connected; ++chunk) {
            std::string bytes;
            switch (next() % 8) {
                case 0:
                    bytes = randomBytes(next() % 64);  // noise
                    break;
                case 1:
                    bytes = bncs(0x0A, nt("QuarvelBot") + nt("RATS") + nt("QuarvelBot"));
                    break;
                case 2:
                    bytes = bncs(0x0F, event());
                    break;
                case 3:
                    // Half the time the reply is a success (0). Otherwise it is a code from 0x200
                    // to 0x21F.
                    bytes = bncs(0x51, dword(next() % 2 ? 0 : 0x200 + next() % 0x20) + nt("owner"));
                    break;
                case 4:
                    bytes = bncs(next() % 2 ? 0x3A : 0x3D, dword(next() % 8) + nt(""));
                    break;
                default: {
                    const uint8_t id = next() % 0x60;
                    bytes =
                        bncs(id == 0x54 || id == 0x53 || id == 0x52 ? 0x0F : id, randomBytes(next() % 64));
                    break;
                }
            }
            h.bnet.injectData(bytes);
            ASSERT_TRUE(!h.chat.ChatReady || h.bnet.state() == SocketState::Connected);
            ASSERT_LE(h.keys.liveHandles(), 1u);
            // The length field has two bytes, so a partial packet below 0x10000 is less than one
            // packet long.
            ASSERT_LT(h.connection.bufferedChatBytes(), 0x10000u);
            for (const std::string& sent : h.bnet.sent()) {
                if (sent.size() == 1) continue;  // the protocol byte
                ASSERT_GE(sent.size(), 4u);
                // Every framed packet sent must carry its own size in its length field.
                ASSERT_EQ(static_cast<uint8_t>(sent[2]) | static_cast<uint8_t>(sent[3]) << 8, sent.size());
            }
        }
        // Whatever the stream held, a new attempt reads the next server's packets from their first byte.
        h.connection.Connect();
        h.bnet.injectConnected();
        h.bnet.clearSent();
        h.bnet.injectData(bncs(0x00, ""));
        ASSERT_EQ(h.sentIds(), std::vector<int>{0x00});
    }
}

}  // namespace
}  // namespace quarvel::test
