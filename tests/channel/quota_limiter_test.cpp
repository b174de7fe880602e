#include "channel/quota_limiter.h"

#include <gtest/gtest.h>

#include <limits>

#include "queue_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;
using Lines = std::vector<std::string>;
using Ticks = std::vector<uint32_t>;

constexpr QuotaSettings kMeasured{5, 5, 40, 200};

TEST(QuotaLimiter, UnitsByLength) {
    const struct {
        size_t length;
        int32_t wrap;
        int32_t units;
    } rows[] = {{0, 40, 1}, {1, 40, 1}, {40, 40, 1}, {41, 40, 2}, {110, 40, 3}, {200, 40, 5}, {7, 3, 3}};
    for (const auto& row : rows)
        EXPECT_EQ(QuotaLimiter::units(row.length, row.wrap), row.units) << row.length;
}

// The window is the quota's seconds plus a second of margin, counted from when each line went out.
TEST(QuotaLimiter, WaitsUntilEnoughUnitsLeaveTheWindow) {
    QuotaLimiter q;
    EXPECT_EQ(q.wait(0, 200, kMeasured), 0);  // 5 units alone, but the window is empty
    q.record(1000, 110);                      // 3 units
    q.record(2000, 30);                       // 1 unit
    const struct {
        uint32_t now;
        size_t length;
        int32_t wait;
    } rows[] = {
        {2000, 1, 1000 + 6000 - 2000},  // 3 + 1 + 1 reaches 5: the first line must leave
        {2000, 120, 5000},              // 3 units more: the same
        {2000, 160, 6000},              // 4 units: both must leave
        {6999, 1, 1},                   //
        {7000, 1, 0},                   // the first line has left
        {7000, 200, 1000},              // a line that alone reaches the limit waits for an empty window
        {8000, 200, 0},                 //
    };
    for (const auto& row : rows) EXPECT_EQ(q.wait(row.now, row.length, kMeasured), row.wait) << row.now;
    EXPECT_EQ(q.wait(2000, 200, QuotaSettings{}), 0);  // off
}

TEST(QuotaLimiter, CountsAcrossTheTickWrap) {
    QuotaLimiter q;
    q.record(0xFFFFFF00u, 160);
    EXPECT_EQ(q.wait(0x100u, 40, kMeasured), 6000 - 512);
}

TEST(QuotaLimiter, LongestPiece) {
    constexpr size_t none = std::numeric_limits<size_t>::max();
    EXPECT_EQ(kMeasured.longestPiece(), 160u);  // 200 characters would be 5 units: never let through
    EXPECT_EQ((QuotaSettings{5, 5, 40, 100}.longestPiece()), 100u);
    EXPECT_EQ((QuotaSettings{5, 5, 40, 0}.longestPiece()), 160u);
    EXPECT_EQ((QuotaSettings{1, 5, 40, 200}.longestPiece()), 200u);
    EXPECT_EQ((QuotaSettings{0, 5, 40, 200}.longestPiece()), none);
}

TEST(SplitForQuota, TalkAndWhispersAtBlanks) {
    const std::string words = "alpha beta gamma delta epsilon zeta";  // 35 characters
    const struct {
        const char* name;
        std::string line;
        size_t longest;
        Lines pieces;
    } rows[] = {
        {"fits", words, 35, {words}},
        {"talk", words, 16, {"alpha beta gamma", "delta epsilon", "zeta"}},
        {"whisper keeps its prefix",
         "/w Friend " + words,
         26,
         {"/w Friend alpha beta gamma", "/w Friend delta epsilon", "/w Friend zeta"}},
        {"other whisper words",
         "/MSG Friend " + words,
         30,
         {"/MSG Friend alpha beta gamma", "/MSG Friend delta epsilon zeta"}},
        {"a word longer than a piece", "abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},
        {"other commands stay whole", "/ban bob " + words, 16, {"/ban bob " + words}},
        {"a whisper without text", "/w Friend", 5, {"/w Friend"}},
        // A piece of talk never begins with "/": the server would take it for a command.
        {"talk whose piece would be a command", "say this /ban Owner", 8, {"say this", "./ban", "Owner"}},
        {"a cut word that would be a command", "abcd/ban", 4, {"abcd", "./ba", "n"}},
        {"no room after the prefix", "/w Friend " + words, 10, {"/w Friend " + words}},
    };
    for (const auto& row : rows) EXPECT_EQ(splitForQuota(row.line, row.longest), row.pieces) << row.name;
}

// --- the queue against a server that enforces the measured quota ---

struct QuotaServerHarness : QueueHarness {
    QuotaServerHarness() { net.server.emplace("Quarvel Test Realm"); }
    void setProfileQuota(const QuotaSettings& q) {
        config.quotalines = q.lines;
        config.quotaseconds = q.seconds;
        config.quotawrap = q.wrap;
        config.quotamaxline = q.maxLine;
    }
};

// What the limiter is for: with the credit alone, ten greetings of 110 characters lose eight lines.
TEST(QueueQuota, TheCreditAloneLosesLines) {
    QuotaServerHarness h;
    for (const std::string& g : tenGreetings()) h.queue.QueueLine(g, 1);
    for (int i = 0; i < 5000; ++i) h.clock.advance(10);  // the error events are never read
    EXPECT_EQ(h.net.sent.size(), 10u);
    EXPECT_EQ(h.net.accepted, (Lines{greeting(1), greeting(4)}));
    EXPECT_FALSE(h.net.closed);
}

TEST(QueueQuota, SetInTheProfile) {
    for (uint64_t offset : {0u, 400u, 999u}) {
        SCOPED_TRACE(offset);
        QuotaServerHarness h;
        h.net.serverClockOffset = offset;
        h.setProfileQuota(kMeasured);
        for (const std::string& g : tenGreetings()) h.queue.QueueLine(g, 1);
        h.run(70000);
        EXPECT_EQ(h.net.accepted, tenGreetings());
        EXPECT_EQ(h.net.lines(), tenGreetings());
        EXPECT_TRUE(h.net.errors.empty());
        EXPECT_FALSE(h.net.closed);
        EXPECT_EQ(h.net.times(), (Ticks{0, 6000, 12000, 18000, 24000, 30000, 36000, 42000, 48000, 54000}));
    }
}

// Found on the server: the first drop switches the limiter on and the dropped line goes back to the head;
// talk and whispers alike (the server's text for commands names the server).
TEST(QueueQuota, FoundAutomatically) {
    const struct {
        const char* name;
        std::string prefix;
        std::string error;
    } rows[] = {
        {"talk", "", "Your message quota has been exceeded!"},
        {"whispers", "/w Friend ",
         "You are sending commands to Quarvel Test Realm too quickly and risk being disconnected for "
         "flooding. Please slow down."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuotaServerHarness h;
        h.config.pacing = Pacing::Credit;  // under `auto` the first drop switches the pacing and says so
        Lines lines;
        for (int i = 1; i <= 10; ++i) lines.push_back(row.prefix + greeting(i).substr(row.prefix.size()));
        for (const std::string& l : lines) h.queue.QueueLine(l, 1);
        h.run(70000);
        EXPECT_EQ(h.net.accepted, lines);
        EXPECT_EQ(h.net.errors, Lines{row.error});
        EXPECT_FALSE(h.net.closed);
        ASSERT_EQ(h.net.sent.size(), 11u);
        EXPECT_EQ(h.net.sent[2], (RecordedChat::Sent{6000, lines[1]}));  // sent again once the window allows
        EXPECT_EQ(h.queue.quota(), kMeasured);
        const Line notice{
            {"[Bot] The server limits how fast lines may come: quota limiter on (5 units in 5 "
             "seconds, 40 characters a unit, lines up to 200 characters).",
             Yellow}};
        const std::vector<Line> shown = h.shown();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), notice), 1);
    }
}

// The drop of the last queued line is reported while it is being sent: it goes back and is sent again.
TEST(QueueQuota, AnAnswerDuringTheSend) {
    QuotaServerHarness h;
    h.net.answerDuringSend = [&h](const std::string& text) { h.queue.onServerError(text); };
    h.queue.QueueLine(greeting(1), 1);
    h.queue.QueueLine(greeting(2), 1);
    h.run(20000);
    EXPECT_EQ(h.net.accepted, (Lines{greeting(1), greeting(2)}));
    EXPECT_EQ(h.net.times(), (Ticks{0, 0, 6000}));
    EXPECT_FALSE(h.clock.isEnabled("TimerQ"));
}

TEST(QueueQuota, FoundValuesFillOnlyWhatTheProfileLeavesOpen) {
    QuotaServerHarness h;
    h.config.quotawrap = 20;
    EXPECT_FALSE(h.queue.quota().on());
    h.queue.onServerError("Your message quota has been exceeded!");
    EXPECT_EQ(h.queue.quota(), (QuotaSettings{5, 5, 20, 200}));

    // A profile that already sets the quota needs no notice; other error texts change nothing.
    QuotaServerHarness p;
    p.config.pacing = Pacing::Credit;
    p.setProfileQuota({8, 4, 30, 0});
    p.queue.onServerError("That user is not logged on.");
    p.queue.onServerError("Your message quota has been exceeded!");
    EXPECT_EQ(p.queue.quota(), (QuotaSettings{8, 4, 30, 200}));
    EXPECT_TRUE(p.shown().empty());
    QuotaServerHarness n;
    n.queue.onServerError("You are sending commands to  too quickly");
    EXPECT_FALSE(n.queue.quota().on());
}

TEST(QueueQuota, LongTalkAndWhispersAreSplit) {
    QuotaServerHarness h;
    h.setProfileQuota(kMeasured);
    std::string talk;
    for (int i = 0; talk.size() < 230; ++i) talk += "word" + std::to_string(i) + " ";
    talk.pop_back();
    const std::string ban = "/ban bob " + std::string(180, 'r');  // 5 units: no window lets it pass
    h.queue.QueueLine(ban, 3);
    h.queue.QueueLine(talk, 1);
    h.queue.QueueLine("/w Friend " + talk, 1);
    h.run(60000);
    const Lines sent = h.net.lines();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], ban);  // sent once, as it is; the server's drop does not bring it back
    std::string talkAgain, whisperAgain;
    for (size_t i = 1; i < 5; ++i) {
        const std::string& piece = sent[i];
        EXPECT_LE(piece.size(), 160u);
        if (i <= 2) {
            talkAgain += (talkAgain.empty() ? "" : " ") + piece;
        } else {
            ASSERT_EQ(piece.rfind("/w Friend ", 0), 0u) << piece;
            whisperAgain += (whisperAgain.empty() ? "" : " ") + piece.substr(10);
        }
    }
    EXPECT_EQ(talkAgain, talk);
    EXPECT_EQ(whisperAgain, talk);
    EXPECT_EQ(h.net.accepted, (Lines{sent.begin() + 1, sent.end()}));
    EXPECT_FALSE(h.net.closed);
}

// Without the quota in the profile a long line goes out whole; the server refuses it for its length. That
// switches the limiter on too, and the refused line comes back in pieces, as do the lines queued behind it.
TEST(QueueQuota, ALineRefusedForItsLengthComesBackSplit) {
    QuotaServerHarness h;
    std::string talk;
    for (int i = 0; talk.size() < 230; ++i) talk += "word" + std::to_string(i) + " ";
    talk.pop_back();
    h.queue.QueueLine(talk, 1);
    h.queue.QueueLine("/w Friend " + talk, 1);
    h.run(60000);
    EXPECT_EQ(h.net.errors, Lines{"Your line length quota has been exceeded!"});
    EXPECT_EQ(h.queue.quota(), kMeasured);
    const Lines sent = h.net.lines();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], talk);
    EXPECT_EQ(h.net.accepted, (Lines{sent.begin() + 1, sent.end()}));
    EXPECT_EQ(sent[1] + " " + sent[2], talk);
    ASSERT_EQ(sent[3].rfind("/w Friend ", 0), 0u);
    ASSERT_EQ(sent[4].rfind("/w Friend ", 0), 0u);
    EXPECT_EQ(sent[3] + " " + sent[4].substr(10), "/w Friend " + talk);
    EXPECT_FALSE(h.net.closed);
}

// The limiter never reorders: a ban it holds keeps a line it would let through behind it. A protection ban
// sent directly and dropped goes back to the head of the ban queue.
TEST(QueueQuota, BansKeepTheirPlace) {
    QuotaServerHarness h;
    h.setProfileQuota(kMeasured);
    h.queue.SendLine(greeting(1), false);                        // 3 units, directly
    h.queue.QueueBan("/ban bob " + std::string(71, 'r'), true);  // 2 units: must wait
    h.queue.QueueLine("hi", 1);                                  // 1 unit: would fit
    EXPECT_EQ(h.net.lines(), Lines{greeting(1)});
    h.run(20000);
    EXPECT_EQ(h.net.accepted, (Lines{greeting(1), "/ban bob " + std::string(71, 'r'), "hi"}));

    QuotaServerHarness d;
    d.queue.QueueLine(greeting(1), 1);
    d.queue.SendLine("/ban joe " + std::string(71, 'r'), false);  // dropped: 3 + 2 units
    d.run(20000);
    EXPECT_EQ(d.net.accepted, (Lines{greeting(1), "/ban joe " + std::string(71, 'r')}));
    EXPECT_EQ(d.net.times(), (Ticks{0, 0, 6000}));
    EXPECT_TRUE(d.bans().empty());
}

// A direct protection ban is charged to the quota, and while the quota would refuse it the ban waits at
// the head of the ban queue instead of being dropped by the server.
TEST(QueueQuota, DirectBansWaitForTheQuota) {
    QuotaServerHarness h;
    h.setProfileQuota(kMeasured);
    h.queue.QueueLine(greeting(1), 1);  // 3 units
    h.queue.QueueLine("hi", 1);         // 1: one more would reach the 5 the server drops at
    h.run(100);
    ASSERT_EQ(h.net.lines().size(), 2u);
    h.queue.QueueBan("/ban queued reason", false);
    h.queue.SendBanNow("/ban direct EFP");
    EXPECT_EQ(h.bans(), (Lines{"/ban direct EFP", "/ban queued reason"}));
    h.run(70000);
    EXPECT_TRUE(h.net.errors.empty());
    EXPECT_FALSE(h.net.closed);
    const Lines sent = h.net.lines();
    EXPECT_EQ(sent, (Lines{greeting(1), "hi", "/ban direct EFP", "/ban queued reason"}));
    // With room in the quota it leaves at once.
    QuotaServerHarness idle;
    idle.setProfileQuota(kMeasured);
    idle.queue.SendBanNow("/ban now EFP");
    EXPECT_EQ(idle.net.lines(), Lines{"/ban now EFP"});
}

}  // namespace
}  // namespace quarvel::test
