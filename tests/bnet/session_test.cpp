// A session's packets, and nothing else: strict decoding, no packets of a dropped connection, faults of the
// handlers above reported by name, and the session events.
#include <gtest/gtest.h>

#include "bnet/packet_buffer.h"
#include "connection_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// A complete 0x0F packet: three DWORDs, twelve zero bytes, then two null-terminated strings. The
// strict cases below cut packets like this short.
const std::string kChatJoin =
    bncs(0x0F, dword(2) + dword(0x10) + dword(250) + std::string(12, '\0') + nt("Hero") + nt("stats"));
// A 0x0A packet of three null-terminated strings, which the connection reports through
// events.entered.
const std::string kEnterChat = bncs(0x0A, nt("QuarvelBot#2") + nt("RATS") + nt("QuarvelBot"));

// Logged on as far as the server's authentication info.
struct SessionHarness : ConnectionHarness {
    // Connects with the given product, then clears sent packets, the view and the event calls, so
    // a test sees only what its own input causes.
    explicit SessionHarness(const char* product = "RATS") {
        config.product = product;
        connectDirect();
        bnet.clearSent();
        clearView();
        events.calls.clear();
    }
    // A missing debug.txt reads as empty, so a find on it simply fails.
    std::string debugLog() const { return dir.read("debug.txt").value_or(""); }
};

// The error number is EOPError shown as a signed integer, followed by one empty line.
const std::vector<Line> kReadPastEnd = {{{"Error #-2147220303: Trying to read past end of packet.", Orange}},
                                        {}};

// Each packet lacks a field the handler needs. The only output is the read-past-end error: nothing
// is sent, the socket stays connected, chat state and events stay untouched, and Timer1 keeps
// running.
TEST(StrictPackets, AFieldMissingIsAProtocolErrorAndChangesNothing) {
    struct Case {
        const char* name;
        std::string packet;
        bool secret;  // a logon packet: its bytes never reach the debug log
    };
    const Case cases[] = {
        {"0x51 without its result", hexBytes("FF 51 04 00"), true},
        {"0x3A without its result", hexBytes("FF 3A 04 00"), true},
        {"0x53 with a short server key", bncs(0x53, dword(0) + std::string(40, '\x05')), true},
        {"0x53 accepted without salt and key", bncs(0x53, dword(0)), true},
        {"0x54 with half a result", bncs(0x54, "\x00\x00"), true},
        {"0x52 without its result", bncs(0x52, ""), true},
        {"0x0F cut off after the flags", bncs(0x0F, dword(2) + dword(0x10)), false},
        {"0x0F without the text",
         bncs(0x0F, dword(5) + dword(0) + dword(0) + std::string(12, '\0') + nt("Bob")), false},
        {"0x50 without the formula",
         bncs(0x50, dword(0) + dword(1) + dword(0) + std::string(8, '\0') + nt("a.mpq")), false},
        {"0x25 with two bytes", bncs(0x25, "ab"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.bnet.injectData(c.packet);
        EXPECT_EQ(h.shown(), kReadPastEnd);
        EXPECT_TRUE(h.bnet.sent().empty());
        EXPECT_EQ(h.bnet.state(), SocketState::Connected);
        EXPECT_FALSE(h.chat.ChatReady);
        EXPECT_FALSE(h.chat.JustLoggedOn);
        EXPECT_TRUE(h.events.events.empty());
        EXPECT_TRUE(h.events.entered.empty());
        EXPECT_TRUE(h.clock.isEnabled("Timer1"));
        const std::string debug = h.debugLog();
        EXPECT_NE(debug.find("Error #-2147220303: Trying to read past end of packet."), std::string::npos);
        // Logon packets are written to the debug log only as "(logon packet not shown)". Other
        // packets are dumped as hex rows starting at offset 0000.
        EXPECT_EQ(debug.find("(logon packet not shown)") != std::string::npos, c.secret);
        EXPECT_EQ(debug.find("0000:  FF ") != std::string::npos, !c.secret);
    }
}

// Servers of the open family leave out trailing fields the bot only shows: they read as empty.
TEST(StrictPackets, TrailingFieldsOnlyShownMayBeAbsent) {
    struct Case {
        const char* name;
        std::string packet;
        std::vector<Line> lines;
    };
    // Each packet stops before trailing fields that are only displayed. The display shows them as
    // empty, e.g. nothing after "CD-key in use: " and an empty caption before ": text".
    const Case cases[] = {
        {"0x51 key in use without the owner",
         bncs(0x51, dword(0x201)),
         {{{"BNET: (0x51-0x0201) CD-key in use: ", Orange}}, {{">> Next attempt in 10 minutes...", Yellow}}}},
        {"0x3D without the suggestion",
         bncs(0x3D, dword(0)),
         {{{"BNET: Account successfully created.", Green}}}},
        {"0x3A refusal without the reason",
         bncs(0x3A, dword(6)),
         {{{"BNET: (0x3A-0x06) Login refused - the account is locked.", Orange}}}},
        {"0x54 refusal without proof and reason",
         bncs(0x54, dword(15)),
         {{{"BNET: Your account has been closed (banned). (0x54)", Orange}}}},
        {"0x19 without the caption",
         bncs(0x19, dword(0) + nt("text")),
         {{{"BNET [Message Box]: : text", White}}}},
        {"0x0A without statstring and account", bncs(0x0A, nt("QuarvelBot#2")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.bnet.injectData(c.packet);
        EXPECT_EQ(h.shown(), c.lines);
    }
    // A 0x0A holding only its first string still enters chat under that name.
    SessionHarness chat;
    chat.bnet.injectData(bncs(0x0A, nt("QuarvelBot#2")));
    EXPECT_EQ(chat.events.entered, std::vector<std::string>{"QuarvelBot#2"});
}

TEST(StrictPackets, ExtraBytesAfterTheFieldsAreNoError) {
    SessionHarness h;
    // The 0x25 answer echoes just the DWORD, so the four extra bytes are neither sent back nor
    // reported.
    h.bnet.injectData(bncs(0x25, dword(7) + "more"));
    EXPECT_EQ(h.bnet.sent(), std::vector<std::string>{bncs(0x25, dword(7))});
    EXPECT_TRUE(h.shown().empty());
}

// A plain Packet keeps the forgiving reads: 0 for a short DWORD, "" for a missing string, and no
// error for a long Skip. Packet::strict throws on Skip(2) and GetWORD over one byte, yet keeps the
// cursor, so GetByte still reads the 1.
TEST(StrictPackets, ScriptsKeepTheForgivingReader) {
    Packet p(hexBytes("01"));
    EXPECT_EQ(p.GetDWORD(), 0);
    EXPECT_EQ(p.GetString(), "");
    p.Skip(10);
    Packet strict = Packet::strict(hexBytes("01"));
    EXPECT_THROW(strict.Skip(2), PacketOverflowError);
    EXPECT_THROW((void)strict.GetWORD(), PacketOverflowError);
    EXPECT_EQ(strict.GetByte(), 1);
}

// Whatever follows the end of a connection in the same arrival belongs to no session.
TEST(StaleSessions, PacketsAfterTheConnectionEndedAreDropped) {
    struct Case {
        const char* name;
        std::string ending;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"account creation refused", bncs(0x3D, dword(4) + nt("")), {}},
        {"key check refused", bncs(0x51, dword(0x200)), {}},
        {"key in use", bncs(0x51, dword(0x201) + nt("someone")), {}},
        {"NLS proof refused", bncs(0x54, dword(2)), {}},
    };
    // Each ending packet closes the socket. The enter-chat, chat-join and 0x00 packets that follow
    // in the same injectData must raise no event and get no answer. The session number must
    // change, the chat buffer must be emptied, and sessionEnded must be called once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        const uint32_t session = h.connection.session();
        h.bnet.injectData(c.ending + kEnterChat + kChatJoin + bncs(0x00, ""));
        EXPECT_EQ(h.bnet.state(), SocketState::Closed);
        EXPECT_FALSE(h.chat.ChatReady);
        EXPECT_TRUE(h.events.entered.empty());
        EXPECT_TRUE(h.events.events.empty());
        EXPECT_EQ(h.sentIds(), c.sent);
        EXPECT_NE(h.connection.session(), session);
        EXPECT_EQ(h.connection.bufferedChatBytes(), 0u);
        EXPECT_EQ(h.events.calls, std::vector<std::string>{"sessionEnded"});
    }
}

// ParseBNET needs exactly one whole packet. Two packets joined together and a three-byte fragment
// are each rejected with the invalid-packet line, and neither is answered.
TEST(StaleSessions, ParseBnetTakesExactlyOnePacket) {
    SessionHarness h;
    h.connection.tcp().ParseBNET(bncs(0x00, "") + bncs(0x00, ""));
    h.connection.tcp().ParseBNET(bncs(0x00, "").substr(0, 3));
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"Error: Invalid Battle.Net packet received, ignoring...", Orange}},
                                 {{"Error: Invalid Battle.Net packet received, ignoring...", Orange}}}));
    EXPECT_TRUE(h.bnet.sent().empty());
}

// Events carry the session number current when they are raised. After the close and the new
// Connect, the second chat event must carry the new number rather than the first one.
TEST(StaleSessions, EventsCarryTheirConnectionNumber) {
    SessionHarness h;
    h.bnet.injectData(kEnterChat + kChatJoin);
    const uint32_t first = h.connection.session();
    ASSERT_EQ(h.events.events.size(), 1u);
    EXPECT_EQ(h.events.events[0].session, first);
    EXPECT_EQ(h.events.enteredSessions, std::vector<uint32_t>{first});

    h.bnet.injectClosed();
    h.connection.Connect();
    h.bnet.injectConnected();
    h.bnet.injectData(kEnterChat + kChatJoin);
    ASSERT_EQ(h.events.events.size(), 2u);
    EXPECT_NE(h.events.events[1].session, first);
    EXPECT_EQ(h.events.events[1].session, h.connection.session());
}

TEST(SessionEvents, EachSessionEndsOnceWhateverEndsIt) {
    struct Case {
        const char* name;
        std::function<void(SessionHarness&)> end;
        std::vector<std::string> calls;
    };
    // Once a session has ended, whatever closes it afterwards causes no second sessionEnded. A
    // Connect over a running session ends it before logonStarted, named by the readable code of
    // the default "RATS". A refused logon (0x3A result 2) raises no call here.
    const Case cases[] = {
        {"peer close, then the owner's disconnect",
         [](SessionHarness& h) {
             h.bnet.injectClosed();
             h.connection.DisconnectByCommand();
         },
         {"sessionEnded"}},
        {"socket error", [](SessionHarness& h) { h.bnet.injectError(10061, "refused"); }, {"sessionEnded"}},
        {"a new attempt over a running one",
         [](SessionHarness& h) {
             h.connection.Connect();
             h.bnet.injectConnected();
         },
         {"sessionEnded", "logonStarted STAR"}},
        {"the owner's disconnect twice",
         [](SessionHarness& h) {
             h.connection.DisconnectByCommand();
             h.connection.DisconnectByCommand();
         },
         {"sessionEnded"}},
        {"a failed logon", [](SessionHarness& h) { h.bnet.injectData(bncs(0x3A, dword(2))); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        c.end(h);
        EXPECT_EQ(h.events.calls, c.calls);
    }
}

TEST(SessionEvents, LogonChatAndOtherPackets) {
    // With "PX3W", the second Connect first ends the running session and then reports the readable
    // "W3XP". The attempt's product is the Warcraft III row.
    SessionHarness war3("PX3W");
    war3.connection.Connect();
    war3.bnet.injectConnected();
    EXPECT_EQ(war3.events.calls, (std::vector<std::string>{"sessionEnded", "logonStarted W3XP"}));
    EXPECT_TRUE(war3.connection.attempt().product->warcraft3);

    SessionHarness h;
    // Result 0 of 0x3A raises chatEntered. 0x70 and 0x71 reach otherPacket with their id in
    // decimal and their body length, e.g. 112 and the 4 bytes of "clan".
    h.bnet.injectData(bncs(0x3A, dword(0)) + bncs(0x70, "clan") + bncs(0x71, "xy"));
    EXPECT_EQ(h.events.calls,
              (std::vector<std::string>{"chatEntered", "otherPacket 112 4", "otherPacket 113 2"}));
    EXPECT_TRUE(h.showsInOrder({"BNET: (0x3A-0x00) Login passed!", "BNET: Unknown packet ID:71"}));
}

// A fault of a handler above the connection is reported with its own text and counted; the next packet is
// still read.
TEST(HandlerFaults, AreReportedByNameAndCounted) {
    struct Case {
        const char* failing;
        std::string packet;
    };
    const Case cases[] = {
        {"onChatEvent", kChatJoin},
        {"OnEnterChat", kEnterChat},
        {"chatEntered", bncs(0x3A, dword(0))},
        {"otherPacket", bncs(0x70, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        SessionHarness h;
        // events.failing names the one handler that throws.
        h.events.failing = c.failing;
#ifdef QUARVEL_RETHROW_HANDLER_ERRORS
        EXPECT_THROW(h.bnet.injectData(c.packet), std::runtime_error);
#else
        // The 0x00 appended after the packet checks that reading continues once a handler has
        // failed.
        h.bnet.injectData(c.packet + bncs(0x00, ""));
        // Under QUARVEL_RETHROW_HANDLER_ERRORS the exception instead leaves injectData. Here it is
        // shown with the handler's name, counted once as fatal and written to errors.txt, without
        // the generic error #5 text.
        const std::string report = ",;Error #5 " + std::string(c.failing) + " failed;,";
        EXPECT_TRUE(h.showsInOrder({report}));
        EXPECT_EQ(h.console.fatalErrorCount(), 1);
        EXPECT_FALSE(h.showsInOrder({"Error #5: Invalid procedure call or argument"}));
        EXPECT_NE(h.dir.read("errors.txt").value_or("").find(report), std::string::npos);
        EXPECT_EQ(h.sentIds().back(), 0x00);
#endif
    }
}

// Even when sessionEnded throws, the disconnect completes: the socket closes and the window title
// shows the disconnected state.
TEST(HandlerFaults, ASessionEndThatThrowsStillEndsTheSession) {
    SessionHarness h;
    h.events.failing = "sessionEnded";
#ifdef QUARVEL_RETHROW_HANDLER_ERRORS
    EXPECT_THROW(h.connection.DisconnectByCommand(), std::runtime_error);
#else
    h.connection.DisconnectByCommand();
    EXPECT_TRUE(h.showsInOrder({"BNET: Disconnected. (Command)", ",;Error #5 sessionEnded failed;,"}));
    EXPECT_EQ(h.bnet.state(), SocketState::Closed);
    EXPECT_EQ(h.desktop.titles.back(), "Quarvel  - (Disconnected)");
#endif
}

// The attempt is taken once: a profile or settings change while it runs waits for the next attempt.
TEST(Attempt, ChangesDuringTheLogonWaitForTheNextAttempt) {
    ConnectionHarness h;
    h.connection.Connect();
    // Every change below is made after Connect, and the expectations show the running attempt
    // ignores all of them.
    h.config.usebnls = false;
    h.config.username = "Changed";
    h.config.plug = true;
    h.config.home = "Elsewhere";
    h.settings.VerByte = 0x99;
    h.settings.UseProxy = true;
    h.bnls.injectConnected();
    // The host stays the configured address and no lookup starts, so UseProxy set during the
    // attempt has no effect.
    EXPECT_EQ(h.bnet.host(), "10.0.0.1");
    EXPECT_EQ(h.lookups.hosts().size(), 0u);
    h.bnet.injectConnected();
    EXPECT_EQ(h.sentIds(), (std::vector<int>{-1, 0x50}));  // no 0 ms ping answer
    // The version byte in use is 0xCF, not the 0x99 set after Connect.
    EXPECT_TRUE(h.showsInOrder({"[Bot] Using hardcoded VerByte (0xCF)"}));
    h.bnet.injectData(bncs(0x50, dword(0) + dword(0x1234) + dword(0) + std::string(8, '\0') +
                                     nt("ver-IX86-1.mpq") + nt("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A^B")));
    // usebnls was cleared after Connect, yet the version check still goes to BNLS. Byte 2 is the
    // id, after the two length bytes.
    ASSERT_EQ(h.bnls.sent().size(), 1u);  // the version check still goes through BNLS
    EXPECT_EQ(static_cast<uint8_t>(h.bnls.sent()[0][2]), 0x1A);
    h.bnet.clearSent();
    h.bnet.injectData(bncs(0x3A, dword(0)));
    // The logon still uses "QuarvelBot", not "Changed". The channel join sent third is not
    // "Elsewhere".
    EXPECT_EQ(Bytes(h.bnet.sent()[0]), Bytes(bncs(0x0A, nt("QuarvelBot") + std::string(1, '\0'))));
    EXPECT_EQ(Bytes(h.bnet.sent()[2]), Bytes(bncs(0x0C, dword(1) + nt("A"))));
}

// Each packet is its own value: a script's packet half built meanwhile is neither sent nor lost.
TEST(Packets, TheConnectionNeverSharesAScriptsBuilder) {
    // The script's PacketBuffer holds 0xDEAD while the connection answers 0x25 and logs on.
    // Neither reply contains those bytes, the script's pending bytes survive, and its later send
    // carries exactly that DWORD.
    SessionHarness h;
    PacketBuffer script(h.bnet, h.bnls);
    script.InsertDWORD(0xDEAD);
    h.bnet.injectData(bncs(0x25, dword(7)) + bncs(0x3A, dword(0)));
    EXPECT_EQ(Bytes(h.bnet.sent()[0]), Bytes(bncs(0x25, dword(7))));
    EXPECT_EQ(Bytes(h.bnet.sent()[1]), Bytes(bncs(0x0A, nt("QuarvelBot") + std::string(1, '\0'))));
    EXPECT_EQ(Bytes(script.pending()), Bytes(dword(0xDEAD)));
    (void)script.SendBNCSPacket(0x70);
    EXPECT_EQ(Bytes(h.bnet.sent().back()), Bytes(bncs(0x70, dword(0xDEAD))));
}

// With a proxy set, Connect starts a host lookup. The second Connect cancels the first lookup,
// leaving one waiting. Answering the waiting lookup connects once, to the proxy host.
TEST(HostLookups, ANewAttemptCancelsOnlyTheOldLookup) {
    ConnectionHarness h;
    h.settings.UseProxy = true;
    h.settings.Proxy = "proxy.test";
    h.config.server = "realm.example";
    h.prepareLocalHashing();
    h.connection.Connect();
    h.connection.Connect();  // the first attempt's look-up is given up
    EXPECT_EQ(h.lookups.waiting(), 1u);
    EXPECT_EQ(h.lookups.cancelled(), 1u);
    h.lookups.answerAll();
    EXPECT_EQ(h.bnet.connectCount(), 1);
    EXPECT_EQ(h.bnet.host(), "proxy.test");
}

TEST(StaleSessions, TheRestOfABnlsArrivalAfterTheSessionEndedIsDropped) {
    ConnectionHarness h;
    h.config.cdkey =
        "2642972311959";  // fails its own check: the key block cannot be built and the bot disconnects
    h.connection.Connect();
    h.bnls.injectConnected();
    h.bnet.injectConnected();
    h.bnet.injectData(bncs(0x50, dword(0) + dword(0x1234) + dword(0) + std::string(8, '\0') +
                                     nt("ver-IX86-1.mpq") + nt("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A^B")));
    ASSERT_TRUE(h.connection.auth().awaitingVersionCheck());
    const int connectsBefore = h.bnet.connectCount();
    // BNLS framing: a two-byte little-endian length that counts the three header bytes, then the
    // id. For an empty body the length is 3.
    const auto bnls = [](uint8_t id, std::string_view body) {
        const size_t len = body.size() + 3;
        return std::string{static_cast<char>(len & 0xFF), static_cast<char>(len >> 8),
                           static_cast<char>(id)} +
               std::string(body);
    };
    // The version check answer ends the session; the authorisation behind it belongs to the dead one.
    h.bnls.injectData(bnls(0x1A, dword(1) + dword(2) + dword(3) + nt("info") + dword(0) + dword(0xCF)) +
                      bnls(0x0F, dword(0)));
    // No new connection is started, and the 0x0F behind the ending answer is not handled.
    EXPECT_EQ(h.bnet.connectCount(), connectsBefore);
    EXPECT_FALSE(h.showsInOrder({"BNLS: Authorized!"}));
}

TEST(SessionEvents, AModuleThatDisconnectsOnEnteringChatLeavesNoLoggedOnState) {
    // chatEntered disconnects from inside the handler. A second ConnectionManager is built so this
    // object can be passed as the events sink.
    struct Disconnects : SessionEvents {
        ConnectionManager* cm = nullptr;
        void logonStarted(const Product&) override {}
        void chatEntered() override { cm->Disconnect(); }
        void sessionEnded() override {}
        bool otherPacket(uint8_t, Packet&) override { return false; }
    };
    ConnectionHarness base;
    Disconnects ev;
    ConnectionManager cm{{base.bnet, base.bnls, base.clock, base.clock, base.console, base.desktop,
                          base.settings, base.config, base.chat, base.keys, base.folder, base.lookups,
                          base.events, ev}};
    // The pointer is set after construction because cm takes ev first.
    ev.cm = &cm;
    base.prepareLocalHashing();
    cm.Connect();
    base.bnet.injectConnected();
    base.bnet.injectData(bncs(0x3A, dword(0)));
    EXPECT_EQ(base.bnet.state(), SocketState::Closed);
    // After the handler's Disconnect, no logged-on state is left set once the 0x3A handling
    // returns.
    EXPECT_FALSE(base.chat.JustLoggedOn);
}

}  // namespace
}  // namespace quarvel::test
