#include "channel/outgoing_queue.h"

#include <gtest/gtest.h>

#include "queue_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;
using Lines = std::vector<std::string>;
using Ticks = std::vector<uint32_t>;

std::string numbered(int i, size_t length) {
    std::string s = "line " + std::to_string(i) + " ";
    return s + std::string(length - s.size(), 'x');
}

TEST(QueuePacing, TheLongestLineGoesOutAtOnceInEveryFloodMode) {
    const struct {
        int floodMode;
        int32_t credit;
    } rows[] = {{0, 435}, {1, 515}, {2, 475}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.floodMode);
        QueueHarness h;
        h.chat.FloodMode = row.floodMode;
        h.queue.QueueLine(repeated('a', 250), 2);  // priority 2 passes flood mode 2
        EXPECT_EQ(h.net.times(), Ticks{0});
        EXPECT_EQ(h.queue.sendCredit(), row.credit);
    }
}

TEST(QueuePacing, LinesAbove250AreCut) {
    QueueHarness h;
    h.queue.QueueLine(repeated('b', 210), 1);
    h.queue.QueueLine(repeated('c', 300), 1);
    h.run(10000);
    EXPECT_EQ(h.net.lines(), (Lines{repeated('b', 210), repeated('c', 250)}));
}

// Two lines of 40 characters go back to back; the third waits 14 ms for every unit above 600; the fifth
// line of a burst moves CreditTick on by 3 seconds; after 12 s a new burst window starts. Also across the
// wrap of the tick counter.
TEST(QueuePacing, BackToBackThenTheExactWaits) {
    for (uint32_t start : {0u, 0xFFFFFC00u}) {
        SCOPED_TRACE(start);
        QueueHarness h;
        h.clock.setTick(start);
        h.queue.resetCreditTick();
        for (int i = 1; i <= 6; ++i) h.queue.QueueLine(numbered(i, 40), 1);
        EXPECT_EQ(h.net.sent.size(), 2u);
        EXPECT_TRUE(h.clock.isEnabled("TimerQ"));
        EXPECT_EQ(h.clock.intervalOf("TimerQ"), 1050u);
        h.run(20000, 1);
        Ticks relative;
        for (uint32_t t : h.net.times()) relative.push_back(t - start);
        EXPECT_EQ(relative, (Ticks{0, 0, 1050, 4200, 7350, 14896}));
        EXPECT_EQ(h.net.lines()[5], numbered(6, 40));
        EXPECT_FALSE(h.clock.isEnabled("TimerQ"));  // nothing left to wait for
    }
}

// Short lines run into the burst penalties: the fifth line of a window adds 100 units and moves CreditTick
// 3 s ahead, the sixth adds 500 more; 20 s after the window opened the count starts over.
TEST(QueuePacing, BurstPenalties) {
    QueueHarness h;
    for (int i = 0; i < 10; ++i) h.queue.QueueLine("l" + std::to_string(i), 1);
    h.run(40000, 1);
    // Without the 20-second reset the count would go on from 3 and the line at 28336 would pay again.
    EXPECT_EQ(h.net.times(), (Ticks{0, 0, 0, 2072, 4690, 11704, 25718, 28336, 30954, 33572}));
    EXPECT_EQ(h.queue.sendCredit(), 600);
}

TEST(QueuePacing, ChargesFromElsewhereAndTheFloodTickRate) {
    QueueHarness h;
    h.queue.chargeCredit(300);  // entering chat
    h.queue.QueueLine(numbered(1, 40), 1);
    h.queue.QueueLine(numbered(2, 40), 1);
    EXPECT_EQ(h.net.times(), Ticks{0});
    EXPECT_EQ(h.queue.sendCredit(), 525);
    EXPECT_EQ(h.clock.intervalOf("TimerQ"), 2100u);  // (525 + 225 - 600) x 14

    // The flood tick of flood mode 2 drains at 26 ms a unit: 2600 ms take 100 units.
    QueueHarness f;
    f.queue.chargeCredit(500);
    f.clock.advance(2600);
    f.queue.drainCredit(26);
    EXPECT_EQ(f.queue.sendCredit(), 400);
    f.clock.advance(1000000);
    f.queue.drainCredit(26);
    EXPECT_EQ(f.queue.sendCredit(), 0);
}

TEST(QueueOrder, EqualPrioritiesInTurnAndHigherFirst) {
    QueueHarness h;
    h.queue.chargeCredit(600);
    for (const char* line : {"first", "second", "third"}) h.queue.QueueLine(line, 1);
    h.queue.QueueLine("/ban bob", 3);
    EXPECT_TRUE(h.net.sent.empty());
    h.run(30000);
    EXPECT_EQ(h.net.lines(), (Lines{"/ban bob", "first", "second", "third"}));
}

TEST(QueueOrder, FloodModeTwoHoldsTalkUntilItIsLowered) {
    QueueHarness h;
    h.chat.FloodMode = 2;
    h.queue.QueueLine("hello there", 1);
    h.run(5000);
    EXPECT_TRUE(h.net.sent.empty());
    h.queue.QueueLine("/kick bob", 2);
    EXPECT_EQ(h.net.lines(), Lines{"/kick bob"});
    h.run(5000);
    EXPECT_EQ(h.net.lines(), Lines{"/kick bob"});
    h.chat.FloodMode = 0;
    h.run(100);  // the queue keeps looking while talk is held
    EXPECT_EQ(h.net.lines(), (Lines{"/kick bob", "hello there"}));
}

TEST(QueueOrder, AFullQueueLosesItsLastLine) {
    QueueHarness h;
    h.queue.chargeCredit(100000);
    for (int i = 0; i < 25; ++i) h.queue.QueueLine("q" + std::to_string(i), 1);
    h.queue.QueueLine("late", 1);  // replaces slot 24
    Lines expected;
    for (int i = 0; i < 24; ++i) expected.push_back("q" + std::to_string(i));
    expected.push_back("late");
    EXPECT_EQ(h.queued(), expected);
    h.queue.QueueLine("urgent", 2);  // goes first; "late" falls off the end
    expected.insert(expected.begin(), "urgent");
    expected.pop_back();
    EXPECT_EQ(h.queued(), expected);
}

TEST(QueueLine, DiabloTwoNamesTheAccount) {
    const struct {
        const char* product;
        const char* line;
        const char* sent;
    } rows[] = {
        {"VD2D", "/ban bob spam", "/ban *bob spam"},
        {"PX2D", "/w bob  hi   there", "/w *bob hi there"},
        {"VD2D", "/ban *bob", "/ban *bob"},
        {"VD2D", "/me waves", "/me waves"},
        {"VD2D", "/BAN bob", "/BAN bob"},  // only the exact command words
        {"VD2D", "/ban", "/ban"},
        {"VD2D", "bob is here", "bob is here"},
        {"RATS", "/ban bob spam", "/ban bob spam"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        QueueHarness h;
        h.net.productCode = row.product;
        h.queue.QueueLine(row.line, 1);
        EXPECT_EQ(h.net.lines(), Lines{row.sent});
    }
}

TEST(SendLine, EchoesTalkOnly) {
    QueueHarness h;
    h.queue.QueueLine("hello   ", 1);
    h.queue.QueueLine("/w bob hi", 1);
    h.queue.SendLine("   ", true);
    h.queue.SendLine("/ban joe", false);
    EXPECT_EQ(h.net.lines(), (Lines{"hello", "/w bob hi", "/ban joe"}));
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"<", Green}, {"QuarvelBot", Cyan}, {">", Green}, {"hello", White}}}));

    // Out of chat the line is dropped without a word.
    h.chat.ChatReady = false;
    h.queue.SendLine("anyone?", true);
    EXPECT_EQ(h.net.sent.size(), 3u);
    EXPECT_EQ(h.shown().size(), 1u);
}

TEST(BanQueue, OneBanPerTargetAndOverflowToTheLineQueue) {
    QueueHarness h;
    h.queue.chargeCredit(100000);
    h.queue.QueueBan("/ban bob spam", false);
    h.queue.QueueBan("/ban bob spam", false);
    h.queue.QueueBan("/ban BOB other reason", false);
    EXPECT_EQ(h.bans(), Lines{"/ban bob spam"});
    for (const char* ban : {"/ban al", "/ban cy", "/ban di", "/ban ed"}) h.queue.QueueBan(ban, false);
    EXPECT_EQ(h.bans(), (Lines{"/ban bob spam", "/ban al", "/ban cy", "/ban di"}));
    EXPECT_EQ(h.queued(), Lines{"/ban ed"});
    EXPECT_EQ(h.queue.lineSlots()[0].priority, 4);
    h.queue.QueueBan(repeated('z', 300), false);  // cut to 200 first; the queue is full either way
    EXPECT_EQ(h.queued(), (Lines{"/ban ed", repeated('z', 200)}));
}

// Bans go out before queued lines. A line that is short enough may still pass a ban waiting for the
// credit; when it is the last line, the bans that wait stay queued and follow.
TEST(BanQueue, ServedFirstAndKeptWhenTheLastLineLeaves) {
    QueueHarness h;
    h.queue.chargeCredit(600);
    h.queue.QueueLine("hello", 1);
    h.queue.QueueBan("/ban bob", true);
    h.run(10000);
    EXPECT_EQ(h.net.lines(), (Lines{"/ban bob", "hello"}));

    QueueHarness k;
    k.queue.chargeCredit(400);
    k.queue.QueueBan("/ban " + repeated('n', 95), false);  // 600 + 100 + 185 - 600: waits 4090 ms
    k.queue.QueueLine("hi", 1);                            // 400 + 187: goes at once
    EXPECT_EQ(k.net.lines(), Lines{"hi"});
    EXPECT_EQ(k.bans(), Lines{"/ban " + repeated('n', 95)});
    k.run(5000, 1);
    EXPECT_EQ(k.net.lines(), (Lines{"hi", "/ban " + repeated('n', 95)}));
    EXPECT_EQ(k.net.times(), (Ticks{0, 3808}));  // (587 + 285 - 600) x 14
}

TEST(SmartBanPurge, RemovesTheBansOfThatNameOnly) {
    const struct {
        const char* product;
        Lines left;
    } rows[] = {
        {"RATS", {"/ban bobby", "/ban *bob", "hello bob", "/ban *bob x", "/kick bob"}},
        {"VD2D", {"/ban bobby", "hello bob", "/kick *bob"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.product);
        QueueHarness h;
        h.net.productCode = row.product;
        h.queue.chargeCredit(100000);
        for (const char* ban : {"/ban bob spam", "/ban bobby", "/BAN Bob@Azeroth"})
            h.queue.QueueBan(ban, false);
        h.queue.QueueBan("/ban *bob", false);
        for (const char* line : {"/ban bob", "hello bob", "/ban *bob x", "/kick bob"})
            h.queue.QueueLine(line, 1);
        h.queue.SmartBanPurge("BOB");
        Lines left = h.bans();
        for (const std::string& l : h.queued()) left.push_back(l);
        EXPECT_EQ(left, row.left);
    }
}

TEST(ClearQueues, EmptiesBothQueuesAndStopsTheTimer) {
    QueueHarness h;
    h.queue.chargeCredit(5000);
    h.queue.QueueLine("a", 1);
    h.queue.QueueBan("/ban b", true);
    EXPECT_TRUE(h.clock.isEnabled("TimerQ"));
    h.queue.ClearQueues();
    EXPECT_TRUE(h.queued().empty());
    EXPECT_TRUE(h.bans().empty());
    EXPECT_FALSE(h.clock.isEnabled("TimerQ"));
}

// In load mode every 17th line adds 3000 units (about 42 s of silence); lines 20 s apart pay nothing else.
TEST(LoadMode, EverySeventeenthLineCosts3000) {
    QueueHarness h;
    h.queue.ApplyLoadMode(true);
    for (int i = 1; i <= 16; ++i) {
        h.queue.QueueLine(numbered(i, 40), 1);
        h.run(20001, 1000);
    }
    EXPECT_EQ(h.queue.sendCredit(), 225);
    h.queue.QueueLine(numbered(17, 40), 1);
    EXPECT_EQ(h.queue.sendCredit(), 3225);
    EXPECT_EQ(h.shown().back(), (Line{{"[Bot](LoadMode):  Queue Delayed", Yellow}}));
    h.clock.advance(1000);
    h.queue.QueueLine(numbered(18, 40), 1);
    EXPECT_EQ(h.clock.intervalOf("TimerQ"), 38906u);  // (3225 - 71 + 225 - 600) x 14
    EXPECT_EQ(h.net.sent.size(), 17u);

    // Bans count too, with their own notice.
    QueueHarness b;
    b.queue.ApplyLoadMode(true);
    b.randomValue = 1;
    for (int i = 1; i <= 17; ++i) {
        b.queue.QueueBan("/ban u" + std::to_string(i), true);
        b.run(20001, 1000);
    }
    EXPECT_EQ(b.net.sent.size(), 17u);
    EXPECT_TRUE(containsInOrder(b.shown(), {{{"[Bot](LoadMode):  Que Delayed", Yellow}}}));
}

TEST(LoadMode, TheFirstQueuedBanWaitsARandomDelay) {
    const struct {
        uint32_t random;
        uint32_t sentAt;
    } rows[] = {{337, 337}, {1000, 1000}, {0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.random);
        QueueHarness h;
        h.queue.ApplyLoadMode(true);
        h.randomValue = row.random;
        h.queue.QueueBan("/ban bob", true);
        EXPECT_EQ(h.randomAsked, std::vector<uint32_t>{1000});
        EXPECT_EQ(h.shown().back(), (Line{{"Random Delay:" + std::to_string(row.random), White}}));
        // A leave purging someone else's bans, or a ban queued without start, keeps the delay.
        h.queue.SmartBanPurge("alice");
        h.queue.QueueBan("/ban carl", false);
        h.run(2000, 1);
        ASSERT_FALSE(h.net.times().empty());
        EXPECT_EQ(h.net.times().front(), row.sentAt);
    }
    // Out of load mode, or with a ban already waiting, there is no random delay.
    QueueHarness h;
    h.queue.QueueBan("/ban bob", true);
    EXPECT_TRUE(h.randomAsked.empty());
    EXPECT_EQ(h.net.lines(), Lines{"/ban bob"});
}

TEST(LoadMode, NoticesAndScripting) {
    for (const char* vbScripting : {"True", "False"}) {
        SCOPED_TRACE(vbScripting);
        QueueHarness h;
        h.settings.LoadUpper = 40;
        h.settings.LoadLower = 20;
        h.settings.VBScripting = false;  // the file decides, not the loaded value
        h.dir.write("settings.ini", std::string("[Options]\r\nVBScripting=") + vbScripting + "\r\n");
        h.queue.ApplyLoadMode(true);
        EXPECT_TRUE(h.queue.LoadMode());
        h.queue.ApplyLoadMode(false);
        EXPECT_FALSE(h.queue.LoadMode());
        EXPECT_EQ(h.net.lines(), Lines{"Loadmode disabled (20 users in channel)"});
        std::vector<Line> expected{{{"[Bot] Loadmode enabled (40 users in channel)", Yellow}},
                                   {{"<", Green},
                                    {"QuarvelBot", Cyan},
                                    {">", Green},
                                    {"Loadmode disabled (20 users in channel)", White}}};
        std::vector<bool> scripts{false};
        if (std::string(vbScripting) == "True") {
            expected.push_back({{"[Bot] VBScripting re-enabled.", Yellow}});
            scripts.push_back(true);
        }
        EXPECT_EQ(h.shown(), expected);
        EXPECT_EQ(h.scripts.calls, scripts);
    }
}

}  // namespace
}  // namespace quarvel::test
