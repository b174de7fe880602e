#include "moderation/flood_guard.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/colors.h"
#include "moderation_fakes.h"

namespace quarvel::test {
namespace {

using colors::Magenta;
using colors::White;

TEST(ProtectBan, PathByCreditQueueingLoadModeAndProduct) {
    struct Case {
        const char* name;
        std::function<void(FloodHarness&)> setUp;
        bool queueIfBusy;
        std::vector<std::string> direct, queued, remembered;
        int32_t creditAfter;
    };
    const Case cases[] = {
        {"no ops: nothing, not remembered",
         [](FloodHarness& h) { h.chat.HaveOps = false; },
         true,
         {},
         {},
         {},
         300},
        {"safelisted: nothing", [](FloodHarness& h) { h.lists.safe.insert("bob"); }, true, {}, {}, {}, 300},
        {"busy, queueing off: nothing sent, still remembered",
         [](FloodHarness&) {},
         false,
         {},
         {},
         {"Bob"},
         300},
        {"busy, queueing on", [](FloodHarness&) {}, true, {}, {"/ban Bob Reason"}, {"Bob"}, 300},
        {"load mode: bare line",
         [](FloodHarness& h) { h.queue.loadMode = true; },
         true,
         {},
         {"/ban Bob"},
         {"Bob"},
         300},
        {"credit below 250: at once, 240 charged",
         [](FloodHarness& h) { h.queue.credit = 249; },
         false,
         {"/ban Bob Reason"},
         {},
         {"Bob"},
         489},
        {"Diablo II: star before the account, plain name remembered",
         [](FloodHarness& h) { h.queue.diablo = true; },
         true,
         {},
         {"/ban *Bob Reason"},
         {"Bob"},
         300},
        {"Diablo II direct",
         [](FloodHarness& h) {
             h.queue.diablo = true;
             h.queue.credit = 0;
         },
         true,
         {"/ban *Bob Reason"},
         {},
         {"Bob"},
         240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodHarness h;
        c.setUp(h);
        h.guard.ProtectBan("Bob", "Reason", c.queueIfBusy);
        EXPECT_EQ(h.queue.direct, c.direct);
        EXPECT_EQ(h.queue.bans, c.queued);
        EXPECT_EQ(h.queue.startedBans, static_cast<int>(c.queued.size()));
        EXPECT_EQ(h.lists.autoBans, c.remembered);
        EXPECT_EQ(h.queue.credit, c.creditAfter);
    }
}

// One chat line: who, and how long after the line before.
struct Said {
    std::string name;
    uint32_t after;
    std::string text = "some words";
};

TEST(SpamCheck, ThreeLinesInARowWithin700Ms) {
    struct Case {
        const char* name;
        bool spamBan;
        std::vector<Said> lines;
        std::vector<std::string> bans;
        int bannedAt;  // index of the first line answered true, -1 none
    };
    const Case cases[] = {
        {"three within 700 ms", true, {{"Bob", 0}, {"Bob", 300}, {"Bob", 399}}, {"/ban bob SpamBan"}, 2},
        {"exactly 700 ms is too slow", true, {{"Bob", 0}, {"Bob", 300}, {"Bob", 400}}, {}, -1},
        // The run restarts at the third line, so the fifth is the third of the new run.
        {"over 800 ms the run restarts",
         true,
         {{"Bob", 0}, {"Bob", 400}, {"Bob", 400}, {"Bob", 100}, {"Bob", 100}},
         {"/ban bob SpamBan"},
         4},
        {"two users alternating",
         true,
         {{"Bob", 0}, {"Ann", 1}, {"Bob", 1}, {"Ann", 1}, {"Bob", 1}, {"Ann", 1}},
         {},
         -1},
        {"SpamBan off", false, {{"Bob", 0}, {"Bob", 1}, {"Bob", 1}}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodHarness h;
        h.settings.SpamBan = c.spamBan;
        int bannedAt = -1;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            h.clock.advance(c.lines[i].after);
            if (h.guard.SpamCheck(c.lines[i].name) && bannedAt < 0) bannedAt = static_cast<int>(i);
        }
        EXPECT_EQ(bannedAt, c.bannedAt);
        EXPECT_EQ(h.queue.bans, c.bans);
    }
}

TEST(SpamCheck, DropProtectionOnAndOff) {
    FloodHarness h;
    h.settings.SpamBan = false;
    int lines = 0;
    while (!h.guard.SpamDrop() && lines < 100) {
        (void)h.guard.SpamCheck(lines % 2 ? "Bob" : "Ann");
        ++lines;
    }
    ASSERT_TRUE(h.guard.SpamDrop());
    EXPECT_EQ(lines, 56);  // 0.4 a line, above 22
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"Mass Spamming Detected - Drop Protection Enabled", Magenta}}}));

    // The meter jumped to 30 and drains 1 a second; the drop ends at 10.
    h.tick(19);
    EXPECT_TRUE(h.guard.SpamDrop());
    EXPECT_EQ(h.rebuilds, 0);
    h.tick();
    EXPECT_FALSE(h.guard.SpamDrop());
    EXPECT_EQ(h.rebuilds, 1);
    EXPECT_EQ(h.shown().back(), (Line{{"Spam Drop Protection Disabled", Magenta}}));
}

TEST(RepeatCheck, RepeatAndMimic) {
    struct Case {
        const char* name;
        int16_t mode;
        std::vector<Said> lines;
        std::vector<std::string> bans;
        int bannedAt;
    };
    const Case cases[] = {
        {"10 characters: banned on the third",
         1,
         {{"Bob", 0, "hello mate"}, {"Bob", 0, "Hello Mate"}, {"Bob", 0, "HELLO MATE"}},
         {"/ban Bob RepeatBan"},
         2},
        {"short line: banned on the fourth",
         1,
         {{"Bob", 0, "lol"}, {"Bob", 0, "lol"}, {"Bob", 0, "lol"}, {"Bob", 0, "lol"}},
         {"/ban Bob RepeatBan"},
         3},
        {"command: banned on the fourth",
         1,
         {{"Bob", 0, ".version"}, {"Bob", 0, ".version"}, {"Bob", 0, ".version"}, {"Bob", 0, ".version"}},
         {"/ban Bob RepeatBan"},
         3},
        {"other lines between still count within five",
         1,
         {{"Bob", 0, "hello mate"},
          {"Ann", 0, "hi there"},
          {"Bob", 0, "hello mate"},
          {"Bob", 0, "hello mate"}},
         {"/ban Bob RepeatBan"},
         3},
        {"pushed out of the history",
         1,
         {{"Bob", 0, "hello mate"},
          {"Ann", 0, "one line"},
          {"Ann", 0, "two line"},
          {"Ann", 0, "three line"},
          {"Bob", 0, "hello mate"},
          {"Ann", 0, "four line"},
          {"Ann", 0, "five line"},
          {"Ann", 0, "six line"},
          {"Ann", 0, "seven line"},
          {"Bob", 0, "hello mate"}},
         {},
         -1},
        {"mode 1 does not mimic", 1, {{"Ann", 0, "hello all"}, {"Bob", 0, "hello all"}}, {}, -1},
        {"mimic of the last line",
         2,
         {{"Ann", 0, "hello all"}, {"Bob", 0, "hello all"}},
         {"/ban Bob MimicBan"},
         1},
        {"mimic of the first 18 characters",
         2,
         {{"Ann", 0, "this is a long line one"}, {"Bob", 0, "this is a long line two"}},
         {"/ban Bob MimicBan"},
         1},
        {"mimic of the line before last",
         2,
         {{"Ann", 0, "hello all"}, {"Cid", 0, "whatever"}, {"Bob", 0, "hello all"}},
         {"/ban Bob MimicBan"},
         2},
        {"mimic needs more than 4 characters", 2, {{"Ann", 0, "yes!"}, {"Bob", 0, "yes!"}}, {}, -1},
        {"mimic spares access 20", 2, {{"Ann", 0, "hello all"}, {"Vip", 0, "hello all"}}, {}, -1},
        {"off", 0, {{"Bob", 0, "lol"}, {"Bob", 0, "lol"}, {"Bob", 0, "lol"}, {"Bob", 0, "lol"}}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodHarness h;
        h.settings.RepeatBan = c.mode;
        h.users.access["vip"] = 20;
        int bannedAt = -1;
        for (size_t i = 0; i < c.lines.size(); ++i)
            if (h.guard.RepeatCheck(c.lines[i].name, c.lines[i].text) && bannedAt < 0)
                bannedAt = static_cast<int>(i);
        EXPECT_EQ(bannedAt, c.bannedAt);
        EXPECT_EQ(h.queue.bans, c.bans);
    }
}

TEST(RepeatCheck, HistoryForgetsItsOldestLineEveryEightSeconds) {
    FloodHarness h;
    EXPECT_FALSE(h.guard.RepeatCheck("Bob", "hello mate"));
    EXPECT_FALSE(h.guard.RepeatCheck("Bob", "hello mate"));
    h.tick(7);
    h.tick();  // the older saying is forgotten
    EXPECT_FALSE(h.guard.RepeatCheck("Bob", "hello mate"));
    EXPECT_TRUE(h.guard.RepeatCheck("Bob", "hello mate"));
}

TEST(FastTalkCheck, TalkWithin200MsOfTheJoin) {
    struct Case {
        const char* name;
        bool rejoinBan;
        uint32_t after;
        std::string speaker;
        std::vector<std::string> bans;
    };
    const Case cases[] = {
        {"within 200 ms", true, 199, "Bob", {"/ban Bob Fast Join/Talk"}},
        {"200 ms", true, 200, "Bob", {}},
        {"another user", true, 10, "Ann", {}},
        {"name compared exactly", true, 10, "bob", {}},
        {"RejoinBan off: no last joiner", false, 10, "Bob", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodHarness h;
        h.settings.RejoinBan = c.rejoinBan;
        EXPECT_FALSE(h.guard.RejoinCheck("Bob"));
        h.clock.advance(c.after);
        EXPECT_EQ(h.guard.FastTalkCheck(c.speaker), !c.bans.empty());
        EXPECT_EQ(h.queue.bans, c.bans);
    }
}

TEST(RejoinCheck, FirstJoinIsNeverARejoinWhateverTheTickCount) {
    for (const uint32_t start : {0U, 5U, 0xFFFFFE00U, 0x7FFFFF00U}) {
        SCOPED_TRACE(start);
        FloodHarness h;
        h.clock.setTick(start);
        h.settings.FloodFilterDelay = 1000;
        EXPECT_FALSE(h.guard.RejoinCheck("Bob"));
        h.clock.advance(1);
        EXPECT_TRUE(h.guard.RejoinCheck("Bob"));
        h.clock.advance(1);
        EXPECT_TRUE(h.guard.RejoinCheck("Bob"));
        // Two fast rejoins, but only one join of his is on record: nothing to measure the filter by.
        EXPECT_FALSE(h.guard.rejoinFiltered("Bob"));

        h.clock.advance(100);
        EXPECT_FALSE(h.guard.RejoinCheck("Ann"));
        h.clock.advance(300);  // close to the wrap for the third start
        EXPECT_TRUE(h.guard.RejoinCheck("Ann"));
        EXPECT_EQ(h.queue.bans, (std::vector<std::string>{"/ban Bob FastRejoin", "/ban Bob FastRejoin",
                                                          "/ban Ann FastRejoin"}));
    }
}

TEST(RejoinCheck, FastRejoinByFloodMode) {
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        FloodHarness h;
        h.chat.FloodMode = mode;
        EXPECT_FALSE(h.guard.RejoinCheck("Bob"));
        h.clock.advance(799);
        EXPECT_TRUE(h.guard.RejoinCheck("Bob"));
        EXPECT_EQ(h.queue.bans,
                  mode == 0 ? std::vector<std::string>{"/ban Bob FastRejoin"} : std::vector<std::string>{});
    }
}

TEST(RejoinCheck, RejoinBanThresholdByFloodMode) {
    struct Case {
        int mode;
        int bannedJoin;  // 1-based join that is closed
        std::vector<std::string> queued;
    };
    // Queued only in mode 0; the credit is 300, so the others send nothing.
    const Case cases[] = {{0, 5, {"/ban Bob Rejoin Ban"}}, {1, 4, {}}, {2, 3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FloodHarness h;
        h.chat.FloodMode = c.mode;
        int closedAt = 0;
        for (int join = 1; join <= 6 && closedAt == 0; ++join) {
            if (h.guard.RejoinCheck("Bob")) closedAt = join;
            h.clock.advance(900);
        }
        EXPECT_EQ(closedAt, c.bannedJoin);
        EXPECT_EQ(h.queue.bans, c.queued);
        EXPECT_EQ(h.lists.autoBans, std::vector<std::string>{"Bob"});
    }
}

TEST(RejoinCheck, CountForgottenTwoSecondsAfterTheLastJoin) {
    FloodHarness h;
    for (int join = 0; join < 4; ++join) {  // RejoinCount 3
        EXPECT_FALSE(h.guard.RejoinCheck("Bob"));
        h.clock.advance(900);
    }
    h.clock.advance(1200);
    h.tick();  // more than 2000 ms since the last join: 0, not 3 - 1
    for (int join = 0; join < 3; ++join) {
        EXPECT_FALSE(h.guard.RejoinCheck("Bob"));
        h.clock.advance(900);
    }
    EXPECT_TRUE(h.guard.RejoinCheck("Bob"));
}

TEST(MassLoadCheck, BanThresholdByFloodMode) {
    struct Case {
        int mode;
        bool massLoadBan;
        int firstHit;  // 1-based join, 0 none
    };
    const Case cases[] = {{0, true, 11}, {1, true, 10}, {2, true, 9}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FloodHarness h;
        h.chat.FloodMode = c.mode;
        h.settings.MassLoadBan = c.massLoadBan;
        int firstHit = 0;
        for (int join = 1; join <= 20 && firstHit == 0; ++join)
            if (h.guard.MassLoadCheck()) firstHit = join;
        EXPECT_EQ(firstHit, c.firstHit);
    }
}

TEST(MassLoadCheck, RejoinDropFor18SecondsAfter24Joins) {
    FloodHarness h;
    for (int join = 0; join < 23; ++join) (void)h.guard.MassLoadCheck();
    EXPECT_FALSE(h.guard.RejoinDrop());
    (void)h.guard.MassLoadCheck();
    EXPECT_TRUE(h.guard.RejoinDrop());
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"Rejoin/MassLoad Detection - Drop Protection Enabled", Magenta}}}));

    h.tick(17);
    EXPECT_TRUE(h.guard.RejoinDrop());
    EXPECT_EQ(h.rebuilds, 0);
    h.tick();  // 30 drained to 12
    EXPECT_FALSE(h.guard.RejoinDrop());
    EXPECT_EQ(h.rebuilds, 1);
    EXPECT_EQ(h.shown().back(), (Line{{"Drop Protection Disabled", Magenta}}));
    h.tick(30);
    EXPECT_EQ(h.rebuilds, 1);
    EXPECT_EQ(h.shown().size(), 2U);
}

TEST(MassLoadCheck, CountStopsAtItsTopInsteadOfWrapping) {
    FloodHarness h;
    for (int join = 0; join < 40000; ++join) (void)h.guard.MassLoadCheck();
    EXPECT_TRUE(h.guard.MassLoadCheck());
    EXPECT_TRUE(h.guard.RejoinDrop());
}

TEST(BotCheck, PingSpoofAndLagPlug) {
    struct Case {
        const char* name;
        bool botBan;
        int32_t ping;
        uint32_t flags;
        bool hit;
        std::vector<std::string> bans;
    };
    const Case cases[] = {
        {"ping -1", true, -1, 0, true, {"/ban Bob BotBan-PingSpoof"}},
        {"ping 0", true, 0, 0, true, {"/ban Bob BotBan-PingSpoof"}},
        {"ping 3000", true, 3000, 0, true, {"/ban Bob BotBan-PingSpoof"}},
        {"ping 50 with UDP plug", true, 50, 0x10, true, {"/ban Bob BotBan-LagPlug"}},
        {"ping 50", true, 50, 0x02, false, {}},
        {"ping 2999", true, 2999, 0, false, {}},
        {"BotBan off", false, -1, 0x10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodHarness h;
        h.settings.BotBan = c.botBan;
        EXPECT_EQ(h.guard.BotCheck("Bob", c.ping, c.flags), c.hit);
        EXPECT_EQ(h.queue.bans, c.bans);
    }
}

TEST(BotCheck, SafelistedUserIsSparedButStillAHit) {
    FloodHarness h;
    h.settings.BotBan = true;
    h.lists.safe.insert("bob");
    EXPECT_TRUE(h.guard.BotCheck("Bob", -1, 0));
    EXPECT_TRUE(h.queue.allBans().empty());
    EXPECT_TRUE(h.lists.autoBans.empty());
}

TEST(FastJoinLeave, ArmsEfpFirstOnlyInFloodMode2WithLowCredit) {
    const Line watchout{{"Fast join/leave, watchout boy!", White}};
    const Line beatDown{{"Time to beat down", White}};
    struct Case {
        const char* name;
        int mode;
        int32_t credit;
        uint32_t after;
        std::string leaver;
        std::vector<Line> shown;
        bool armed;
    };
    const Case cases[] = {
        {"mode 2, credit 349", 2, 349, 299, "bob", {watchout, beatDown}, true},
        {"mode 2, credit 350", 2, 350, 10, "Bob", {watchout}, false},
        {"mode 0", 0, 0, 10, "Bob", {watchout}, false},
        {"300 ms", 2, 0, 300, "Bob", {}, false},
        {"another user", 2, 0, 10, "Ann", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloodHarness h;
        h.chat.FloodMode = c.mode;
        h.queue.credit = c.credit;
        (void)h.guard.RejoinCheck("Bob");
        h.clock.advance(c.after);
        h.guard.FastJoinLeave(c.leaver);
        EXPECT_EQ(h.shown(), c.shown);
        EXPECT_EQ(h.guard.EfpFirst(), c.armed);
    }
}

TEST(FloodTick, DrainsByFloodModeAndDisarmsEfpFirstAfterOneSecond) {
    FloodHarness h;
    for (const int mode : {0, 1, 2}) {
        h.chat.FloodMode = mode;
        h.tick();
    }
    EXPECT_EQ(h.queue.drains, (std::vector<int32_t>{14, 20, 26}));
    EXPECT_EQ(h.queue.headFreed, 3);

    (void)h.guard.RejoinCheck("Bob");
    h.guard.setEfpFirst(true);
    h.clock.advance(1000);
    h.tick();
    EXPECT_TRUE(h.guard.EfpFirst());
    h.clock.advance(1);
    h.tick();
    EXPECT_FALSE(h.guard.EfpFirst());
}

TEST(FloodFilter, TalkOfTheLastJoinerAndFastRejoins) {
    FloodHarness h;
    (void)h.guard.RejoinCheck("Bob");
    h.clock.advance(199);
    EXPECT_TRUE(h.guard.floodFiltered("Bob"));
    EXPECT_FALSE(h.guard.floodFiltered("bob"));
    h.settings.FloodFilterDelay = 0;
    EXPECT_FALSE(h.guard.floodFiltered("Bob"));
    h.settings.FloodFilterDelay = 200;
    h.clock.advance(1);
    EXPECT_FALSE(h.guard.floodFiltered("Bob"));

    // A rejoin can only pass the rejoin check 800 ms or more after the last, so only a long delay filters.
    h.settings.FloodFilterDelay = 1000;
    h.clock.advance(700);
    (void)h.guard.RejoinCheck("Bob");
    EXPECT_FALSE(h.guard.rejoinFiltered("Bob"));  // the first rejoin
    h.clock.advance(900);
    (void)h.guard.RejoinCheck("Bob");
    EXPECT_TRUE(h.guard.rejoinFiltered("Bob"));
    h.lists.safe.insert("bob");
    EXPECT_FALSE(h.guard.rejoinFiltered("Bob"));
    h.lists.safe.clear();
    h.settings.FloodFilterDelay = 0;
    EXPECT_FALSE(h.guard.rejoinFiltered("Bob"));
}

TEST(Timebans, ExpireWithTheirTwoLines) {
    FloodHarness h;
    h.guard.AddTimeban("Bob", 3);
    h.guard.AddTimeban("Ann", 60);
    h.guard.AddTimeban("BOB", 100);  // keeps its time
    h.guard.TimebanTick();
    EXPECT_EQ(h.guard.timebans(), (std::vector<Timeban>{{"bob", 2}, {"ann", 59}}));
    EXPECT_TRUE(h.queue.lines.empty());
    h.guard.TimebanTick();
    EXPECT_EQ(h.queue.lines,
              (std::vector<Queued>{{"/unban bob", 3}, {"/w bob Your timeban has expired.", 1}}));
    EXPECT_EQ(h.guard.timebans(), (std::vector<Timeban>{{}, {"ann", 58}}));

    h.guard.AddTimeban("Cid", INT32_MIN);  // takes the free entry; expires without counting below the minimum
    h.guard.RemoveTimeban("ANN");
    h.queue.lines.clear();
    h.guard.TimebanTick();
    EXPECT_EQ(h.queue.lines,
              (std::vector<Queued>{{"/unban cid", 3}, {"/w cid Your timeban has expired.", 1}}));
    EXPECT_EQ(h.guard.timebans(), (std::vector<Timeban>{{}, {}}));
}

}  // namespace
}  // namespace quarvel::test
