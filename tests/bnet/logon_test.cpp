/*
 * Drives the chat connection's logon through a connection harness by feeding it framed server
 * packets. Each test checks what the connection shows, which packet ids it sends back, whether the
 * reconnect timer is on and whether the socket is still open. The cases cover the classic
 * key-check and password path (0x51, 0x3A, 0x3D) and the NLS path (0x53, 0x54, 0x52). They also
 * cover entering chat, e-mail registration, the logon answer timeout, and how pings, keep-alives,
 * chat events and unknown or malformed packets are handled.
 */
#include <gtest/gtest.h>

#include "connection_harness.h"
#include "keyhash/password_hash.h"

namespace quarvel::test {
namespace {

using namespace colors;

// Logged on as far as the server's authentication info: tokens known, 0x51 about to be answered.
struct LogonHarness : ConnectionHarness {
    // Fixed tokens are needed because the password proof sent in 0x3A is built from them. Clearing
    // what was sent and shown leaves each case with only the reaction to its own packet.
    explicit LogonHarness(const char* product = "RATS", const char* home = "Op Home", bool spoof = false) {
        config.product = product;
        config.home = home;
        config.plug = spoof;
        connectDirect();
        connection.logon().ClientToken = 0x11111111;
        connection.logon().ServerToken = 0x22222222;
        bnet.clearSent();
        clearView();
    }
    // Wraps the body in a BNCS frame and delivers it as arriving data, as if the server had sent
    // it.
    void receive(uint8_t id, const std::string& body) { bnet.injectData(bncs(id, body)); }
};

// Holds one server result code and everything the connection must do in answer to it.
struct ResultCase {
    uint32_t result;
    std::vector<Line> lines;
    std::vector<int> sent;  // packet ids sent in answer
    bool reconnects;        // the reconnect timer is still on
    bool connected;         // the chat socket is still open
};

// Checks all four outcomes at once, so a case that shows the right text but leaves the timer or
// socket in the wrong state still fails.
void check(const LogonHarness& h, const ResultCase& c) {
    EXPECT_EQ(h.shown(), c.lines);
    EXPECT_EQ(h.sentIds(), c.sent);
    EXPECT_EQ(h.clock.isEnabled("Timer1"), c.reconnects);
    EXPECT_EQ(h.bnet.state() == SocketState::Connected, c.connected);
}

TEST(Logon, AuthCheckResults) {
    // Expansion-key results (0x210 to 0x213) show the base code in the text, for example 0x212
    // reads as 0x0202. Only 0x211 keeps the reconnect timer, because the owner's key is expected
    // to be free again later. An unknown code also reports an unknown packet, with a placeholder
    // line where the packet bytes would go.
    const ResultCase cases[] = {
        {0, {{{"BNET: Version and CD-key check passed! (0x51)", Green}}}, {0x14, 0x3A}, true, true},
        {0x100,
         {{{"BNET: (0x51-0x0100) Game version recognized, but out of date!", Orange}}},
         {},
         false,
         false},
        {0x101, {{{"BNET: (0x51-0x0101) Game version unrecognized!", Orange}}}, {}, false, false},
        {0x200, {{{"BNET: (0x51-0x0200) Invalid CD-key!", Orange}}}, {}, false, false},
        {0x210, {{{"BNET: (0x51-0x0200) Invalid expansion CD-key!", Orange}}}, {}, false, false},
        {0x202, {{{"BNET: (0x51-0x0202) CD-key banned by Battle.net!", Orange}}}, {}, false, false},
        {0x212, {{{"BNET: (0x51-0x0202) Expansion CD-key banned by Battle.net!", Orange}}}, {}, false, false},
        {0x203, {{{"BNET: (0x51-0x0203) Invalid CD-key for this product!", Orange}}}, {}, false, false},
        {0x213,
         {{{"BNET: (0x51-0x0203) Invalid expansion CD-key for this product!", Orange}}},
         {},
         false,
         false},
        {0x211,
         {{{"BNET: (0x51-0x0201) Expansion CD-key in use: owner", Orange}},
          {{">> Next attempt in 10 minutes...", Yellow}}},
         {},
         true,
         false},
        {0x999,
         {{{"BNET: (0x51) Unknown auth check response.", Orange}},
          {{"BNET: Unknown packet ID:51", Orange}},
          {{"(logon packet not shown)", Yellow}}},
         {},
         false,
         false},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.result);
        LogonHarness h;
        // The trailing string is the key owner's name, which only the 0x211 text shows.
        h.receive(0x51, dword(c.result) + nt("owner"));
        check(h, c);
    }
}

TEST(Logon, PasswordLogonResults) {
    // Every result here leaves the socket open. A missing account (1) goes on to create it with
    // 0x3D, and a pass (0) enters chat with 0x0A, 0x0B and 0x0C.
    const ResultCase cases[] = {
        {0, {{{"BNET: (0x3A-0x00) Login passed!", Green}}}, {0x0A, 0x0B, 0x0C}, true, true},
        {1,
         {{{"BNET: (0x3A-0x01) Login failed - account doesn't exist.", Orange}},
          {{"Attempting to create account...", Cyan}}},
         {0x3D},
         false,
         true},
        {2, {{{"BNET: (0x3A-0x02) Login failed - incorrect password!", Orange}}}, {}, false, true},
        {6, {{{"BNET: (0x3A-0x06) Login refused - the account is locked.", Orange}}}, {}, false, true},
        {7, {{{"BNET: Unknown account logon error!", Orange}}}, {}, false, true},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.result);
        LogonHarness h;
        h.receive(0x3A, dword(c.result));
        check(h, c);
    }
}

TEST(Logon, AccountCreationResults) {
    // The name suggestion line appears for every result, and only success goes on to log on again
    // with 0x3A.
    const ResultCase cases[] = {
        {0,
         {{{"BNET: Account successfully created.", Green}},
          {{"BNET: Account name suggestion: Other", White}}},
         {0x3A},
         true,
         true},
        {2,
         {{{"BNET: Cannot create account - username contains invalid characters.", Orange}},
          {{"BNET: Account name suggestion: Other", White}}},
         {},
         true,
         false},
        {3,
         {{{"BNET: Cannot create account - username contains banned word(s).", Orange}},
          {{"BNET: Account name suggestion: Other", White}}},
         {},
         true,
         false},
        {4,
         {{{"BNET: Cannot create account - account already exists.", Orange}},
          {{"BNET: Account name suggestion: Other", White}}},
         {},
         true,
         false},
        {6,
         {{{"BNET: Cannot create account - username is too short.", Orange}},
          {{"BNET: Account name suggestion: Other", White}}},
         {},
         true,
         false},
        {9,
         {{{"BNET: Cannot create account - unknown account creation result.", Orange}},
          {{"BNET: Account name suggestion: Other", White}},
          {{"BNET: Unknown packet ID:3D", Orange}},
          {{"(logon packet not shown)", Yellow}}},
         {},
         true,
         false},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.result);
        LogonHarness h;
        h.receive(0x3D, dword(c.result) + nt("Other"));
        check(h, c);
    }
}

TEST(Logon, CreationAfterResultOneLogsOnWithTheSameTokens) {
    LogonHarness h;
    h.receive(0x3A, dword(1));
    // The creation packet carries the 20-byte password hash followed by the account name.
    const auto created = keyhash::hashPassword("secret");
    EXPECT_EQ(
        Bytes(h.bnet.sent()[0]),
        Bytes(bncs(0x3D, std::string(reinterpret_cast<const char*>(created.data()), 20) + nt("QuarvelBot"))));
    h.receive(0x3D, dword(0));  // the open server family sends the result without the name suggestion
    // The logon proof is the password double-hashed with the client and server tokens set by the
    // harness. It is sent after both tokens, and the account name follows it.
    const auto proof = keyhash::doubleHashPassword("secret", 0x11111111, 0x22222222);
    EXPECT_EQ(Bytes(h.bnet.sent()[1]),
              Bytes(bncs(0x3A, dword(0x11111111) + dword(0x22222222) +
                                   std::string(reinterpret_cast<const char*>(proof.data()), 20) +
                                   nt("QuarvelBot"))));
    h.receive(0x3A, dword(0));
    EXPECT_TRUE(h.clock.isEnabled("Timer1"));  // the watchdog is armed again once the logon passes
    // After a passed logon the timer runs at 20 seconds, not at the 30-second retry interval.
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 20000u);
}

TEST(Logon, NlsResults) {
    const ResultCase logonCases[] = {
        {1,
         {{{"BNET: Login failed, account doesn't exist.", Orange}},
          {{"Attempting to create account...", Cyan}},
          {{"BNET: Creating NLS account... (0x52)", Yellow}}},
         {0x52},
         true,
         true},
        {5, {{{"BNET: Login failed, account requires upgrade from OLS to NLS.", Orange}}}, {}, true, false},
        {3,
         {{{"BNET: Unknown logon status response.", White}},
          {{"BNET: Unknown packet ID:53", Orange}},
          {{"(logon packet not shown)", Yellow}}},
         {},
         true,
         true},
    };
    for (const ResultCase& c : logonCases) {
        SCOPED_TRACE(c.result);
        // PX3W takes the NLS path. SendAuthLogon comes first so that a 0x53 answer has a logon in
        // progress to belong to.
        LogonHarness h("PX3W");
        h.connection.tcp().SendAuthLogon();
        h.bnet.clearSent();
        h.clearView();
        // 64 non-zero bytes stand for the salt and server key; with all zeros the logon stops, as
        // NlsLogonWithoutSaltAndKey shows.
        h.receive(0x53, dword(c.result) + std::string(64, '\x05'));
        check(h, c);
    }
    const ResultCase proofCases[] = {
        {0, {{{"BNET: Logon passed! (0x54)", Green}}}, {0x0A, 0x0B, 0x0C}, true, true},
        {1, {{{"BNET: Logon failed! (0x54)", Orange}}}, {}, false, false},
        {2, {{{"BNET: Logon failed, due to incorrect password! (0x54)", Orange}}}, {}, false, false},
        {15, {{{"BNET: Your account has been closed (banned). (0x54)", Orange}}}, {}, false, false},
        {14,
         {{{"BNET: You have not yet set an e-mail for this account (0x54)", Cyan}}},
         {0x0A, 0x0B, 0x0C},
         true,
         true},
        {99,
         {{{"BNET: Unknown logon response code. (0x54)", White}},
          {{"BNET: Unknown packet ID:54", Orange}},
          {{"(logon packet not shown)", Yellow}}},
         {},
         true,
         false},
    };
    for (const ResultCase& c : proofCases) {
        SCOPED_TRACE(c.result);
        LogonHarness h("PX3W");
        h.receive(0x54, dword(c.result));
        check(h, c);
    }
    const ResultCase createCases[] = {
        {7,
         {{{"BNET: (0x52)Cannot create account: username is an invalid length.", Orange}}},
         {},
         false,
         false},
        {8,
         {{{"BNET: (0x52)Cannot create account: userame contains an illegal character.", Orange}}},
         {},
         false,
         false},
        {9,
         {{{"BNET: (0x52)Cannot Ccreate account: username contains an illegal word.", Orange}}},
         {},
         false,
         false},
        {10,
         {{{"BNET: (0x52)Cannot create account: not enough alphanumeric characters in name.", Orange}}},
         {},
         false,
         false},
        {11,
         {{{"BNET: (0x52)Cannot create account: username contains adjacent punctuation.", Orange}}},
         {},
         false,
         false},
        {12,
         {{{"BNET: (0x52)Cannot create account: username contains too many punctuation marks", Orange}}},
         {},
         false,
         false},
        {4,
         {{{"BNET: (0x52) The account already exists, but the server refused its logon (already logged on, "
            "too many logons, or barred).",
            Orange}}},
         {},
         false,
         false},
        {1,
         {{{"BNET: (0x52) Failed to Create Account.", White}},
          {{"BNET: Unknown packet ID:52", Orange}},
          {{"(logon packet not shown)", Yellow}}},
         {},
         false,
         false},
    };
    for (const ResultCase& c : createCases) {
        SCOPED_TRACE(c.result);
        LogonHarness h("PX3W");
        h.receive(0x52, dword(c.result));
        check(h, c);
    }
}

// The open server family gives its reason with a refusal.
TEST(Logon, RefusalsShowTheServersReason) {
    LogonHarness h;
    h.receive(0x3A, dword(6) + nt("This account is already logged in."));
    // A reason string after result 6 takes the place of the usual "the account is locked" text.
    check(h, {6,
              {{{"BNET: (0x3A-0x06) Login refused - This account is already logged in.", Orange}}},
              {},
              false,
              true});
    LogonHarness nls("PX3W");
    // For 0x54 the reason follows 20 bytes of other data rather than coming right after the
    // result.
    nls.receive(0x54, dword(15) + std::string(20, '\0') +
                          nt("This account has been locked by Warden permanently with a reason \"spam\""));
    check(nls, {15,
                {{{"BNET: Logon refused: This account has been locked by Warden permanently with a reason "
                   "\"spam\" (0x54)",
                   Orange}}},
                {},
                false,
                false});
}

TEST(Logon, NlsLogonWithoutSaltAndKey) {
    // An account made by the old creation packet: accepted, but with nothing to build a proof from.
    LogonHarness h("PX3W");
    h.connection.tcp().SendAuthLogon();
    h.bnet.clearSent();
    h.clearView();
    // All 64 bytes are zero, so the account is accepted but there is no salt or key to build a
    // proof from. The connection closes without retrying.
    h.receive(0x53, dword(0) + std::string(64, '\0'));
    check(h,
          {0,
           {{{"BNET: The server holds no NLS verifier for this account (it was created without one); log on "
              "with the product that created it. (0x53)",
              Orange}}},
           {},
           false,
           false});
    EXPECT_EQ(h.connection.logon().NlsHandle, 0);

    // A refusal needs neither; it still leads to the account creation.
    LogonHarness refused("PX3W");
    refused.connection.tcp().SendAuthLogon();
    refused.bnet.clearSent();
    // Only the result is sent; the creation request 0x52 still goes out with no salt or key
    // present.
    refused.receive(0x53, dword(1));
    EXPECT_EQ(refused.sentIds(), std::vector<int>{0x52});
}

TEST(Logon, UnansweredStepEndsTheAttemptAndRetriesLater) {
    LogonHarness h;
    h.connection.tcp().SendStandardLogon();
    // One millisecond short of the limit the socket is still open; the last millisecond ends the
    // attempt.
    h.clock.advance(ConnectionManager::kLogonAnswerMs - 1);
    EXPECT_EQ(h.bnet.state(), SocketState::Connected);
    h.clock.advance(1);
    EXPECT_TRUE(h.showsInOrder({"BNET: No answer to the logon within 30 seconds; disconnecting."}));
    EXPECT_NE(h.bnet.state(), SocketState::Connected);
    EXPECT_TRUE(h.clock.isEnabled("Timer1"));
    // After the timeout the timer is reset to a 30-second reconnect interval, and when that
    // expires a new connection starts.
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 30000u);
    h.clock.advance(30000);
    EXPECT_TRUE(h.showsInOrder({"Attempting to Reconnect...."}));
    EXPECT_EQ(h.bnet.state(), SocketState::Connecting);

    // Each answer stops the count, and the next step starts its own.
    LogonHarness answered;
    answered.connection.tcp().SendStandardLogon();
    // Each step is answered after 20 s, inside the 30-second limit, so the count must restart at
    // every answer. The final 60 s shows that no count is left running once the logon passes.
    answered.clock.advance(20000);
    answered.receive(0x3A, dword(1));  // goes on with 0x3D
    answered.clock.advance(20000);
    answered.receive(0x3D, dword(0));  // goes on with 0x3A
    answered.clock.advance(20000);
    answered.receive(0x3A, dword(0));
    answered.clock.advance(60000);
    EXPECT_EQ(answered.bnet.state(), SocketState::Connected);
    EXPECT_FALSE(answered.showsInOrder({"BNET: No answer to the logon within 30 seconds; disconnecting."}));
}

TEST(Logon, EmailIsAskedWithoutHoldingUpChat) {
    LogonHarness h("PX3W");
    h.receive(0x54, dword(14));
    // The chat packets go out before the e-mail is asked for, so chat does not wait on the prompt.
    EXPECT_EQ(h.sentIds(), (std::vector<int>{0x0A, 0x0B, 0x0C}));
    ASSERT_EQ(h.desktop.pendingInputs.size(), 1u);
    EXPECT_EQ(h.desktop.prompts[0], "Enter an e-mail to register to this account:");
    h.desktop.pendingInputs[0](std::string("owner@example.org"));
    EXPECT_EQ(Bytes(h.bnet.sent().back()), Bytes(bncs(0x59, nt("owner@example.org"))));
    EXPECT_EQ(h.shown().back(),
              (Line{{"Registering e-mail address (owner@example.org) to the account...", Yellow}}));

    LogonHarness late("PX3W");
    late.receive(0x54, dword(14));
    late.bnet.injectClosed();
    late.bnet.clearSent();
    // The prompt outlives the connection, and answering it after the close sends nothing and shows
    // no registration line.
    late.desktop.pendingInputs[0](std::string("owner@example.org"));  // answered after the connection ended
    EXPECT_TRUE(late.bnet.sent().empty());
    EXPECT_NE(late.texts().back(), "Registering e-mail address (owner@example.org) to the account...");

    LogonHarness cancelled;
    // A server 0x59 with an empty body also opens the prompt, and cancelling it with nullopt sends
    // nothing.
    cancelled.receive(0x59, "");
    EXPECT_EQ(cancelled.shown()[0],
              (Line{{"BNET: You have not yet set an e-mail for this account. (0x59)", Cyan}}));
    cancelled.desktop.pendingInputs[0](std::nullopt);
    EXPECT_TRUE(cancelled.bnet.sent().empty());
}

TEST(Logon, EnteringChat) {
    LogonHarness h;
    h.receive(0x3A, dword(0));
    // The empty string after the name is sent as one extra zero byte. The product goes as four raw
    // bytes, and the home channel is joined with flag 2.
    EXPECT_EQ(Bytes(h.bnet.sent()[0]), Bytes(bncs(0x0A, nt("QuarvelBot") + std::string(1, '\0'))));
    EXPECT_EQ(Bytes(h.bnet.sent()[1]), Bytes(bncs(0x0B, "RATS")));
    EXPECT_EQ(Bytes(h.bnet.sent()[2]), Bytes(bncs(0x0C, dword(2) + nt("Op Home"))));
    EXPECT_TRUE(h.chat.JustLoggedOn);
    EXPECT_EQ(h.chat.BotName, "QuarvelBot");
    // Text sent before the server confirms the chat entry goes nowhere, and the sent count stays
    // at three.
    h.connection.tcp().Send("too early");
    EXPECT_EQ(h.bnet.sent().size(), 3u);
    // The first string is the unique name the server assigns, which replaces the configured one.
    h.receive(0x0A, nt("QuarvelBot#2") + nt("RATS") + nt("QuarvelBot"));
    EXPECT_TRUE(h.chat.ChatReady);
    EXPECT_EQ(h.chat.BotName, "QuarvelBot#2");
    EXPECT_EQ(h.events.entered, std::vector<std::string>{"QuarvelBot#2"});
    h.connection.tcp().Send("hello");
    EXPECT_EQ(Bytes(h.bnet.sent().back()), Bytes(bncs(0x0E, nt("hello"))));

    LogonHarness noHome("RATS", "");
    noHome.receive(0x3A, dword(0));
    // With no home channel configured, the join uses flag 1 and the name "A".
    EXPECT_EQ(Bytes(noHome.bnet.sent()[2]), Bytes(bncs(0x0C, dword(1) + nt("A"))));
}

TEST(Parse, PingAndKeepAlive) {
    LogonHarness h;
    // Ping and keep-alive are echoed back with the same body, while the spoof setting leaves pings
    // unanswered.
    h.receive(0x25, dword(0xDEADBEEF));
    h.receive(0x00, "");
    EXPECT_EQ(h.bnet.sent(), (std::vector<std::string>{bncs(0x25, dword(0xDEADBEEF)), bncs(0x00, "")}));
    LogonHarness spoof("RATS", "Op Home", true);
    spoof.receive(0x25, dword(5));
    EXPECT_TRUE(spoof.bnet.sent().empty());
}

// Servers of the open family answer every 0x00 a client sends with one of their own.
int nullsAgainstAnEchoingServer(LogonHarness& h) {
    int sent = 0;
    for (int round = 0; round < 20; ++round) {
        const auto ids = h.sentIds();
        const int n = static_cast<int>(std::count(ids.begin(), ids.end(), 0x00));
        h.bnet.clearSent();
        if (n == 0) break;
        sent += n;
        for (int i = 0; i < n; ++i) h.receive(0x00, "");
    }
    return sent;
}

TEST(Parse, KeepAliveAgainstAnEchoingServerGoesOutOnceAMinute) {
    LogonHarness h;
    int sent = 0;
    for (int minute = 0; minute < 5; ++minute) {
        h.clock.advance(60000);
        h.connection.everyMinute();
        sent += nullsAgainstAnEchoingServer(h);
    }
    // Five minutes must give exactly five 0x00 in all, so the echo of each keep-alive is never
    // answered.
    EXPECT_EQ(sent, 5);
}

TEST(Parse, ServerNullIsAnsweredAtMostOnceInTenSeconds) {
    // The ten-second window counts from the last 0x00 sent, keep-alive included. Answers go out at
    // 0 s and 10 s, the keep-alive goes out at 30 s, its echo at 39.999 s is dropped, and 40 s is
    // answered. That makes four in all.
    LogonHarness h;
    h.receive(0x00, "");  // answered
    h.clock.advance(5000);
    h.receive(0x00, "");  // too soon
    h.clock.advance(5000);
    h.receive(0x00, "");  // answered
    h.clock.advance(20000);
    h.connection.everyMinute();
    h.clock.advance(9999);
    h.receive(0x00, "");  // the keep-alive's echo
    h.clock.advance(1);
    h.receive(0x00, "");  // answered
    EXPECT_EQ(h.sentIds(), (std::vector<int>{0x00, 0x00, 0x00, 0x00}));
}

TEST(Parse, ChatEventsAreDecodedAndHandedOn) {
    LogonHarness h;
    // A 0x0F body is: event id, flags, ping, 12 skipped bytes, name and text. Event 99 is dropped,
    // so only three of the four reach the handler.
    h.bnet.injectData(
        bncs(0x0F, dword(2) + dword(0x10) + dword(250) + std::string(12, '\0') + nt("Hero*Account") +
                       nt("PX2D stats")) +
        bncs(0x0F, dword(5) + dword(0) + dword(10) + std::string(12, '\0') + nt("Bob") + nt("hi")) +
        bncs(0x0F, dword(99) + dword(0) + dword(0) + std::string(12, '\0') + nt("x") + nt("y")) +
        bncs(0x0F, dword(6) + dword(0) + dword(0) + std::string(12, '\0') + nt("Warden") + nt("Restart")));
    ASSERT_EQ(h.events.events.size(), 3u);
    const ChatEvent& join = h.events.events[0];
    EXPECT_EQ(join.id, 2u);
    EXPECT_EQ(join.flags, 0x10u);
    EXPECT_EQ(join.ping, 250u);
    // The name is the part after '*', and fullName keeps the whole string.
    EXPECT_EQ(join.name, "Account");
    EXPECT_EQ(join.fullName, "Hero*Account");
    EXPECT_EQ(join.text, "PX2D stats");
    EXPECT_EQ(h.events.events[1].text, "hi");
    EXPECT_EQ(h.events.events[2].id, 6u);  // a server broadcast
    EXPECT_EQ(h.events.events[2].text, "Restart");
    // Decoded events are passed on and nothing is written to the view.
    EXPECT_TRUE(h.view.lines.empty());
}

// Talk, emote and whisper in one arrival, cut at every byte: the whisper is never lost.
TEST(Parse, EventsSplitAcrossArrivalsAreAllHandedOn) {
    const auto event = [](uint32_t id, const char* name, const char* text) {
        return bncs(0x0F, dword(id) + dword(0) + dword(20) + std::string(12, '\0') + nt(name) + nt(text));
    };
    const std::string stream =
        event(5, "watcher", "hello") + event(23, "watcher", "waves") + event(4, "watcher", "psst 123");
    // Every cut from 1 to size-1 is tried, including cuts inside a header, so partial frames must
    // be kept until the rest arrives.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        LogonHarness h;
        h.bnet.injectData(stream.substr(0, cut));
        h.bnet.injectData(stream.substr(cut));
        ASSERT_EQ(h.events.events.size(), 3u);
        EXPECT_EQ(h.events.events[2].id, 4u);
        EXPECT_EQ(h.events.events[2].text, "psst 123");
    }
}

TEST(Parse, MessagesAndUnknownPackets) {
    LogonHarness h;
    // All three packets arrive in one chunk. The message box is shown as caption then text, 0x13
    // marks the connection as IP-banned, and the unknown 0x99 is dumped whole.
    h.bnet.injectData(bncs(0x19, dword(0) + nt("Server going down") + nt("Notice")) + bncs(0x13, "") +
                      bncs(0x99, "ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(
        h.shown(),
        (std::vector<Line>{
            {{"BNET [Message Box]: Notice: Server going down", White}},
            {{"BNET: You have been disconnected for flooding", Orange}},
            {{"BNET: Unknown packet ID:99", Orange}},
            {{"0000:  FF 99 15 00 41 42 43 44 45 46 47 48 49 4A 4B 4C   \xFF\x99\x15.ABCDEFGHIJKL", Yellow}},
            {{"0010:  4D 4E 4F 50 51" + std::string(36, ' ') + "MNOPQ...........", Yellow}}}));
    EXPECT_TRUE(h.connection.ipBanned());
    const std::string debug = h.dir.read("debug.txt").value_or("");
    EXPECT_NE(debug.find("]BNET: Unknown packet ID:99\r\n"), std::string::npos);
}

TEST(Parse, BadFirstByteIsDroppedAndLaterPacketsStillCount) {
    LogonHarness h;
    // The first byte is 00 instead of FF, so the eight bytes are refused. Only the following 0x00
    // is answered; no 0x25 echo is sent, showing the ping bytes after the bad byte were not read
    // as a packet.
    h.bnet.injectData(hexBytes("00 25 08 00 01 02 03 04") + bncs(0x00, ""));
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"Error: Invalid Battle.Net packet received, ignoring...", Orange}}}));
    EXPECT_EQ(h.sentIds(), std::vector<int>{0x00});
}

}  // namespace
}  // namespace quarvel::test
