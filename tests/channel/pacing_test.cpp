// The three pacings of the outgoing queue against a server that enforces the measured line quota: the send
// credit, the server's quota alone, and the credit until the server shows that it keeps a quota of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "queue_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;
using Lines = std::vector<std::string>;
using Ticks = std::vector<uint32_t>;

constexpr QuotaSettings kMeasured{5, 5, 40, 200};
const std::string kSwitchNotice =
    "[Bot] The server keeps its own line limit: lines go out at its pace (5 units in 5 seconds, 40 "
    "characters a unit, lines up to 200 characters).";
const std::string kOpenWelcome = "Hello QuarvelBot, welcome to PvPGN Realm!";
// Bans of one unit each: the window of 5 seconds and the second of margin let four through every 6 s.
const Ticks kQuotaPace{0, 200, 400, 600, 6000, 6200, 6400, 6600, 12000, 12200, 12400, 12600};

std::string tagban(int i) {
    return "/ban Spam" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " [Tagban]";
}

struct PacingHarness : QueueHarness {
    explicit PacingHarness(Pacing pacing) {
        config.pacing = pacing;
        net.server.emplace("Quarvel Test Realm");
    }
    size_t notices() const {
        const std::vector<Line> shown = view.linesWithoutStamps();
        return static_cast<size_t>(std::count(shown.begin(), shown.end(), Line{{kSwitchNotice, Yellow}}));
    }
    // Twelve tagbanned users join 200 ms apart; each join queues a ban. Runs a minute in steps of 10 ms.
    void twelveJoins() {
        int queued = 0;
        for (uint32_t t = 0; t < 60000; t += 10) {
            if (t % 200 == 0 && queued < 12) queue.QueueBan(tagban(++queued), true);
            run(10);
        }
    }
    Ticks acceptedTimes() const {
        Ticks out;
        for (const RecordedChat::Sent& s : net.sent)
            if (std::find(net.accepted.begin(), net.accepted.end(), s.line) != net.accepted.end())
                out.push_back(s.at);
        return out;
    }
};

// A flood of bans: by the quota it is over after 12.6 s, every ban at the first moment the window has room;
// by the credit it takes its old time. An official-style server's texts leave `auto` on the credit.
TEST(Pacing, TwelveTagbannedJoins) {
    const struct {
        const char* name;
        Pacing pacing;
        Lines serverTexts;  // information events before the flood
        bool byQuota;
    } rows[] = {
        {"credit", Pacing::Credit, {kOpenWelcome}, false},
        {"quota", Pacing::Quota, {}, true},
        {"auto, open family",
         Pacing::Auto,
         {kOpenWelcome, "Running version PvPGN 1.99.7.2.1-PRO on host."},
         true},
        {"auto, official style",
         Pacing::Auto,
         {"Welcome to Battle.net!", "This server is hosted by AT&T.",
          "There are currently 1234 users in Chat, and 5678 users playing 90 games."},
         false},
    };
    Ticks creditTimes;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PacingHarness h(row.pacing);
        for (const std::string& text : row.serverTexts) h.queue.onServerInfo(text);
        h.twelveJoins();
        EXPECT_TRUE(h.net.errors.empty());
        EXPECT_FALSE(h.net.closed);
        ASSERT_EQ(h.net.accepted.size(), 12u);
        for (int i = 1; i <= 12; ++i)
            EXPECT_NE(std::find(h.net.accepted.begin(), h.net.accepted.end(), tagban(i)),
                      h.net.accepted.end());
        EXPECT_EQ(h.queue.quotaPacing(), row.byQuota);
        const Ticks times = h.acceptedTimes();
        std::printf("[ pacing   ] %s: last ban %u ms after the first join\n", row.name, times.back());
        if (row.byQuota) {
            EXPECT_EQ(times, kQuotaPace);
            EXPECT_EQ(h.net.lines(), h.net.accepted);  // nothing the window would refuse was sent
        } else if (creditTimes.empty()) {
            creditTimes = times;
            EXPECT_GT(times.back(), 30000u);
        } else {
            EXPECT_EQ(times, creditTimes);
        }
        EXPECT_EQ(h.notices(), row.pacing == Pacing::Auto && row.byQuota ? 1u : 0u);
    }
}

// What switches `auto`: the open family's welcome (any server name), version line and quota texts, once,
// with one console line. Other servers' texts, and the same texts under a fixed pacing, change nothing.
TEST(Pacing, TheAutoSwitch) {
    const struct {
        std::string text;
        bool error;  // an error event; otherwise an information event
        bool switches;
    } rows[] = {
        {kOpenWelcome, true, true},
        {"Hello QuarvelBot, welcome to Our Own Realm!", true, true},
        {"Running version PvPGN 1.99.7.2.1-PRO on gamehost.", false, true},
        {"Your message quota has been exceeded!", true, true},
        {"You are sending commands to Our Own Realm too quickly and risk being disconnected for flooding. "
         "Please slow down.",
         true, true},
        {"Welcome to Battle.net!", false, false},
        {"Hello QuarvelBot, welcome to !", true, false},
        {"Hello QuarvelBot welcome to PvPGN Realm", true, false},
        {"That user is not logged on.", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        PacingHarness h(Pacing::Auto);
        EXPECT_FALSE(h.queue.quotaPacing());
        EXPECT_FALSE(h.queue.quota().on());
        const auto tell = [&h](const std::string& text, bool error) {
            if (error)
                h.queue.onServerError(text);
            else
                h.queue.onServerInfo(text);
        };
        tell(row.text, row.error);
        EXPECT_EQ(h.queue.quotaPacing(), row.switches);
        EXPECT_EQ(h.notices(), row.switches ? 1u : 0u);
        if (row.switches) EXPECT_EQ(h.queue.quota(), kMeasured);
        tell(kOpenWelcome, true);
        tell("Your message quota has been exceeded!", true);
        EXPECT_TRUE(h.queue.quotaPacing());
        EXPECT_EQ(h.notices(), 1u);
        // The switch line is the only one: the limiter's own notice is not added.
        EXPECT_EQ(h.view.linesWithoutStamps().size(), 1u);
    }

    PacingHarness credit(Pacing::Credit);
    credit.queue.onServerError(kOpenWelcome);
    EXPECT_FALSE(credit.queue.quotaPacing());
    EXPECT_EQ(credit.notices(), 0u);
    // The quota's pacing needs the quota before the server names it.
    PacingHarness quota(Pacing::Quota);
    EXPECT_TRUE(quota.queue.quotaPacing());
    EXPECT_EQ(quota.queue.quota(), kMeasured);
    quota.queue.onServerError(kOpenWelcome);
    EXPECT_EQ(quota.notices(), 0u);
}

// Lines the credit holds go as soon as the switch comes, as far as the window has room.
TEST(Pacing, TheSwitchReleasesWhatTheCreditHolds) {
    PacingHarness h(Pacing::Auto);
    for (const char* line : {"one", "two", "three", "four", "five"}) h.queue.QueueLine(line, 1);
    EXPECT_EQ(h.net.lines(), (Lines{"one", "two", "three"}));
    h.run(100);
    h.queue.onServerError(kOpenWelcome);
    EXPECT_EQ(h.net.lines(), (Lines{"one", "two", "three", "four"}));
    EXPECT_EQ(h.net.times(), (Ticks{0, 0, 0, 100}));
    h.run(10000);
    EXPECT_EQ(h.net.times(), (Ticks{0, 0, 0, 100, 6000}));
    EXPECT_TRUE(h.net.errors.empty());
}

// The quota paces, the queue's rules stay: the ban queue served first in every round, four in it and the
// rest with priority 4 (written for Diablo II there), a purged ban never sent, talk held in flood mode 2.
TEST(Pacing, TheQueueRulesStayUnderTheQuota) {
    PacingHarness h(Pacing::Quota);
    h.net.productCode = "VD2D";
    for (const char* line : {"a", "b", "c", "d", "e", "f"}) h.queue.QueueLine(line, 1);
    EXPECT_EQ(h.net.lines(), (Lines{"a", "b", "c", "d"}));
    for (int i = 1; i <= 6; ++i) h.queue.QueueBan(tagban(i), true);
    EXPECT_EQ(h.bans(), (Lines{tagban(1), tagban(2), tagban(3), tagban(4)}));
    EXPECT_EQ(h.queued(), (Lines{"/ban *Spam05 [Tagban]", "/ban *Spam06 [Tagban]", "e", "f"}));
    h.queue.SmartBanPurge("spam03");
    h.chat.FloodMode = 2;
    h.run(20000);
    // Each round of the drain sends the head of the ban queue, then the head of the line queue.
    EXPECT_EQ(h.net.lines(), (Lines{"a", "b", "c", "d", tagban(1), "/ban *Spam05 [Tagban]", tagban(2),
                                    "/ban *Spam06 [Tagban]", tagban(4)}));
    EXPECT_EQ(h.net.times(), (Ticks{0, 0, 0, 0, 6000, 6000, 6000, 6000, 12000}));
    h.chat.FloodMode = 0;
    h.run(20000);
    EXPECT_EQ(h.net.lines().back(), "f");
    EXPECT_EQ(h.net.lines(), h.net.accepted);
}

// Load mode under the quota: no random delay before the first ban and no 42 seconds of silence after the
// 17th line, but the credit still counts the penalty for what it reports.
TEST(Pacing, LoadModeDelaysHoldNothingUnderTheQuota) {
    PacingHarness h(Pacing::Quota);
    h.queue.ApplyLoadMode(true);
    h.queue.QueueBan("/ban first [Tagban]", true);
    EXPECT_TRUE(h.randomAsked.empty());
    EXPECT_EQ(h.net.lines(), Lines{"/ban first [Tagban]"});
    for (int i = 0; i < 20; ++i) h.queue.QueueLine("line " + std::to_string(i), 1);
    int32_t highestCredit = 0;
    for (int step = 0; step < 4000; ++step) {
        h.run(10);
        highestCredit = std::max(highestCredit, h.queue.sendCredit());
    }
    EXPECT_EQ(h.net.sent.size(), 21u);
    EXPECT_EQ(h.net.sent.back().at, 30000u);
    EXPECT_GE(highestCredit, 3000);
    EXPECT_TRUE(h.net.errors.empty());
    const std::vector<Line> shown = h.view.linesWithoutStamps();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Line{{"[Bot](LoadMode):  Queue Delayed", Yellow}}), 0);
}

}  // namespace
}  // namespace quarvel::test
