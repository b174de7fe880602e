/*
 * Tests for ChannelList, the roster of users in the current channel: merging updates, switching
 * load mode at the configured bounds, selecting users by wildcard or position, squelching, and
 * keeping the ban list. Each test works on a fresh RosterHarness, which records load-mode
 * switches, view lines, check calls and the rows written to the roster view. The tests fix how
 * names match case-insensitively while keeping their first spelling, and how positions and blank
 * ban slots are counted.
 */
#include "channel/channel_list.h"

#include <gtest/gtest.h>

#include "channel/user_flags.h"
#include "core/colors.h"
#include "roster_harness.h"

namespace quarvel::test {
namespace {

using Names = std::vector<std::string>;

// Presence updates keep old fields when the new value is empty or zero, flags included, while a
// FlagsUpdate always replaces the flags; add returns the statstring stored after the merge.
TEST(ChannelListAdd, UpdatesOnlyWhatArrivesAndAnswersTheStoredText) {
    struct Case {
        const char* situation;
        ChannelUser update;
        ChannelList::AddKind kind;
        ChannelUser stored;
    };
    const ChannelUser old{"Bob", 120, "ABC", "WAR3", kFlagOperator, "[Warcraft III]"};
    const Case cases[] = {
        {"nothing new keeps everything, also the operator flag",
         {"bob", 0, "", "", 0, ""},
         ChannelList::AddKind::Presence,
         old},
        {"new values replace the old ones; the name keeps its first spelling",
         {"BOB", -1, "XYZ", "W3XP", kFlagSquelched, "[Frozen]"},
         ChannelList::AddKind::Presence,
         {"Bob", -1, "XYZ", "W3XP", kFlagSquelched, "[Frozen]"}},
        {"a flags update with 0 takes the operator status away",
         {"bob", 0, "", "", 0, ""},
         ChannelList::AddKind::FlagsUpdate,
         {"Bob", 120, "ABC", "WAR3", 0, "[Warcraft III]"}},
        {"a flags update keeps the other fields by the non-empty rule",
         {"bob", 30, "", "", kFlagNoUdp, ""},
         ChannelList::AddKind::FlagsUpdate,
         {"Bob", 30, "ABC", "WAR3", kFlagNoUdp, "[Warcraft III]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        RosterHarness h;
        EXPECT_EQ(h.roster.add(old.Username, old.Ping, old.Clan, old.Product, old.Flags, old.statstring),
                  old.statstring);
        const ChannelUser& u = c.update;
        EXPECT_EQ(h.roster.add(u.Username, u.Ping, u.Clan, u.Product, u.Flags, u.statstring, c.kind),
                  c.stored.statstring);
        ASSERT_EQ(h.roster.users().size(), 1u);
        EXPECT_EQ(h.roster.users()[0], c.stored);
    }
}

TEST(ChannelListAdd, AppendsInArrivalOrderAndIgnoresNamelessUsers) {
    RosterHarness h;
    h.join("Carol");
    h.join("alice");
    // A nameless user is not stored, yet add still returns the statstring it was given.
    EXPECT_EQ(h.roster.add("", 10, "", "STAR", 0, "[x]"), "[x]");
    // A different spelling of a present name updates that entry in place instead of appending a
    // second one.
    h.join("CAROL");
    EXPECT_EQ(h.names(), (Names{"Carol", "alice"}));
    ASSERT_NE(h.roster.find("ALICE"), nullptr);
    EXPECT_EQ(h.roster.find("ALICE")->Username, "alice");
    EXPECT_EQ(h.roster.find("nobody"), nullptr);
}

// With bounds 40 and 30, the mode goes on when a new join brings the count to 40 and off when a
// leave brings it down to 30; a switch is only recorded when the state changes.
TEST(ChannelListLoadMode, SwitchesOnAtTheUpperBoundAndOffAtTheLowerOne) {
    RosterHarness h;
    h.out.settings.LoadUpper = 40;
    h.out.settings.LoadLower = 30;
    for (int i = 1; i <= 39; ++i) h.join("user" + std::to_string(i));
    EXPECT_TRUE(h.loadMode.switches.empty());
    h.join("user40");
    EXPECT_EQ(h.loadMode.switches, std::vector<bool>{true});
    h.join("USER40", kFlagOperator);  // an update never switches
    h.join("user41");                 // already on
    EXPECT_EQ(h.loadMode.switches, std::vector<bool>{true});

    for (int i = 41; i >= 32; --i) h.roster.remove("user" + std::to_string(i));
    // 41 users less the ten removed, 41 down to 32, leaves 31, still above the lower bound.
    EXPECT_EQ(h.roster.users().size(), 31u);
    EXPECT_EQ(h.loadMode.switches, std::vector<bool>{true});
    h.roster.remove("user31");
    EXPECT_EQ(h.loadMode.switches, (std::vector<bool>{true, false}));
    h.roster.remove("user30");  // already off
    EXPECT_EQ(h.loadMode.switches, (std::vector<bool>{true, false}));
    EXPECT_TRUE(h.out.view.lines.empty());
}

TEST(ChannelListLoadMode, StaysOffForBoundsThatMakeNoSense) {
    struct Case {
        uint8_t upper, lower;
    };
    // For each of these pairs, 20 joins never switch the mode on.
    for (const Case c : {Case{3, 4}, Case{10, 3}, Case{10, 10}, Case{10, 12}}) {
        SCOPED_TRACE(std::to_string(c.upper) + "/" + std::to_string(c.lower));
        RosterHarness h;
        h.out.settings.LoadUpper = c.upper;
        h.out.settings.LoadLower = c.lower;
        for (int i = 0; i < 20; ++i) h.join("user" + std::to_string(i));
        EXPECT_TRUE(h.loadMode.switches.empty());
    }
}

TEST(ChannelListLoadMode, ALowerBoundBelowThreeBecomes18AtTheNextLeave) {
    RosterHarness h;
    h.out.settings.LoadUpper = 40;
    h.out.settings.LoadLower = 0;
    h.loadMode.on = true;  // switched on by the owner's bounds of before
    h.join("alice");
    // The bound is repaired at a leave even when no user by that name is present, and the name is
    // still remembered as the last one to leave.
    h.roster.remove("nobody");  // also when the name is not there
    EXPECT_EQ(h.out.settings.LoadLower, 18);
    EXPECT_EQ(h.roster.LastLeftName(), "nobody");
    EXPECT_EQ(h.out.view.linesWithoutStamps(),
              (std::vector<Line>{
                  {{"[Bot] Load lower bound should not be below 3; defaulting to 18.", colors::Cyan}}}));
    // With one user against the new lower bound of 18, the mode, which the test had set on,
    // switches off.
    EXPECT_EQ(h.loadMode.switches, std::vector<bool>{false});
    h.roster.remove("Alice");
    EXPECT_TRUE(h.roster.users().empty());
    // Once the bound is 18, later leaves write no further warning.
    EXPECT_EQ(h.out.view.lines.size(), 1u);
}

// Positions 1 to 6; 2 is a temporary operator (0x02), 5 a real one (0x08).
struct WildcardRoster : RosterHarness {
    WildcardRoster() {
        join("[ab]x");
        join("Abby", kFlagOperator);
        join("bob");
        join("Bobby");
        join("Carol", kFlagChannelOperator);
        join("dave");
    }
};

TEST(ChannelListWildcard, SelectsNamesOrPositions) {
    struct Case {
        const char* wc;
        bool allowOps;
        Names names;
    };
    // Wildcards match case-insensitively, with "?" for one character, and without allowOps every
    // user with kFlagOperator is skipped; "%n-m" picks positions n to m inclusive and "%n" picks n
    // to the end.
    const Case cases[] = {
        {"*", false, {"[ab]x", "bob", "Bobby", "Carol", "dave"}},  // only the classic flag spares
        {"*", true, {"[ab]x", "Abby", "bob", "Bobby", "Carol", "dave"}},
        {"BOB*", false, {"bob", "Bobby"}},
        {"b?b", false, {"bob"}},
        {"[ab]*", true, {"[ab]x"}},  // brackets are literal, never a set
        {"%3-5", false, {"bob", "Bobby", "Carol"}},
        {"%3-5", true, {"bob", "Bobby", "Carol"}},
        {"%4", false, {"Bobby", "Carol", "dave"}},
        {"%%2-%3", true, {"Abby", "bob"}},
        {"%2-99", false, {"bob", "Bobby", "Carol", "dave"}},  // the end is cut to the roster
        {"%0-2", true, {"[ab]x", "Abby"}},                    // the start is at least 1
        {"%-5", true, {}},                                    // no start
        {"%abc", true, {}},
        {"%3-x", true, {}},
        {"%5-3", true, {}},
        {"%7", true, {}},
        {"%99999999999999999999", true, {}},
    };
    WildcardRoster h;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wc) + (c.allowOps ? " with ops" : ""));
        EXPECT_EQ(h.roster.WildCardChannel(c.wc, c.allowOps), c.names);
    }
    RosterHarness empty;
    // Any position range on an empty roster selects nobody.
    EXPECT_EQ(empty.roster.WildCardChannel("%1-5", true), Names{});
}

TEST(ChannelListOperators, TheRosterMethodsReadTheClassicOperatorFlag) {
    WildcardRoster h;  // Carol carries only the open servers' 0x08
    // Abby's slot comes back as an empty string, so the positions of the others stay as in the
    // roster.
    EXPECT_EQ(h.roster.GetChannelList(), (Names{"[ab]x", "", "bob", "Bobby", "Carol", "dave"}));
    // True here with one user carrying kFlagOperator and false once Carol gets it too; Carol's
    // channel-operator flag alone does not count.
    EXPECT_TRUE(h.roster.oneOps());
    h.roster.add("Carol", 0, "", "", kFlagOperator, "", ChannelList::AddKind::FlagsUpdate);
    EXPECT_FALSE(h.roster.oneOps());
    h.roster.remove("abby");
    EXPECT_TRUE(h.roster.oneOps());
}

TEST(ChannelListSquelch, PicksByFlagSparesTheBotAndNamesEachOne) {
    RosterHarness h;
    h.chat.BotName = "Quarvel";
    h.join("Quarvel", kFlagOperator);
    h.join("qa", kFlagOperator);
    h.join("quiet", kFlagSquelched);
    h.join("quinn");
    h.join("zed");
    // Squelch picks matching users not yet squelched and spares the bot's own name; qa is picked
    // even though it carries the operator flag.
    EXPECT_EQ(h.roster.SquelchWildCard("Q*"), (Names{"qa", "quinn"}));
    EXPECT_EQ(h.roster.UnSquelchWildCard("q*"), Names{"quiet"});
    EXPECT_EQ(
        h.out.view.linesWithoutStamps(),
        (std::vector<Line>{{{"qa", colors::White}}, {{"quinn", colors::White}}, {{"quiet", colors::White}}}));
}

TEST(ChannelListBanned, RecoversTheRealmFromTheLeaverOrTheRoster) {
    RosterHarness h;
    h.join("Bob@Azeroth");
    h.join("Eve@Northrend");
    h.roster.remove("Bob@Azeroth");
    // A bare name takes the realm of the user who just left, or of a present user of that account,
    // and is stored lowercased; the duplicate and the empty name are not added.
    h.roster.addBanned("bob");  // just left
    h.roster.addBanned("EVE");  // still present
    h.roster.addBanned("Mallory");
    h.roster.addBanned("bob@azeroth");  // already there
    h.roster.addBanned("");
    EXPECT_EQ(h.roster.GetBannedList(), Names{"Banned: bob@azeroth, eve@northrend, mallory(3 users)"});
    EXPECT_TRUE(h.roster.isBanned("Bob@Azeroth"));
    // isBanned compares the whole stored name, so the bare "bob" does not match "bob@azeroth".
    EXPECT_FALSE(h.roster.isBanned("bob"));
    EXPECT_EQ(h.roster.GetBanCount(), 3);
}

TEST(ChannelListBanned, LiftedBansLeaveSlotsThatAreCountedButNotListed) {
    RosterHarness h;
    for (const char* n : {"bob@azeroth", "alice", "bob", "bobby"}) {
        // Removing "x" each time makes the last leaver match none of the banned names, so each is
        // stored as given.
        h.roster.remove("x");  // no leaver with the same account
        h.roster.addBanned(n);
    }
    // Both "bob@azeroth" and "bob" are lifted, since only the part before "@" is compared.
    h.roster.remBanned("BOB@Lordaeron");  // realm ignored
    EXPECT_EQ(h.roster.GetBanCount(), 4);
    // The count still reports 4 slots, while the list shows only the 2 names left and counts
    // those.
    EXPECT_EQ(h.roster.GetBannedList(), Names{"Banned: alice, bobby(2 users)"});
    EXPECT_FALSE(h.roster.isBanned("bob"));
    // An empty name does not match a blank slot.
    EXPECT_FALSE(h.roster.isBanned(""));  // a blank slot is no banned name
}

TEST(ChannelListBanned, ListsFiveNamesALine) {
    struct Case {
        int count;
        Names text;
    };
    // A line that more names follow ends in ", "; the count in brackets goes on the last line,
    // which stands alone when the names fill their line exactly.
    const Case cases[] = {
        {0, {"Banned: (0 users)"}},
        {5, {"Banned: u1, u2, u3, u4, u5", "Banned: (5 users)"}},
        {6, {"Banned: u1, u2, u3, u4, u5, ", "Banned: u6(6 users)"}},
        {11, {"Banned: u1, u2, u3, u4, u5, ", "Banned: u6, u7, u8, u9, u10, ", "Banned: u11(11 users)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RosterHarness h;
        for (int i = 1; i <= c.count; ++i) h.roster.addBanned("u" + std::to_string(i));
        EXPECT_EQ(h.roster.GetBannedList(), c.text);
    }
}

TEST(ChannelListBanned, UnbansByPatternAndKeepsTheOldestWhenFull) {
    RosterHarness h;
    for (const char* n : {"[ab]x", "abe", "bob@azeroth", "bobby", "carl"}) h.roster.addBanned(n);
    // WCUnban returns the names it lifts; "[ab]*" matches only the literal "[ab]" prefix.
    EXPECT_EQ(h.roster.WCUnban("B*"), (Names{"bob@azeroth", "bobby"}));
    EXPECT_EQ(h.roster.WCUnban("[ab]*"), Names{"[ab]x"});
    EXPECT_EQ(h.roster.WCUnban("nobody"), Names{});
    EXPECT_EQ(h.roster.GetBannedList(), Names{"Banned: abe, carl(2 users)"});

    h.roster.ClearBanList();
    // 301 bans are kept as they are; adding one more to them keeps only u1 to u100 and the new
    // name, 101 in all.
    for (int i = 1; i <= 301; ++i) h.roster.addBanned("u" + std::to_string(i));
    EXPECT_EQ(h.roster.GetBanCount(), 301);
    h.roster.addBanned("newest");
    EXPECT_EQ(h.roster.GetBanCount(), 101);
    EXPECT_TRUE(h.roster.isBanned("u100"));
    EXPECT_FALSE(h.roster.isBanned("u101"));
    EXPECT_TRUE(h.roster.isBanned("newest"));
}

TEST(ChannelListChecks, RunsTheModesCheckOnEveryonePresent) {
    struct Case {
        uint8_t mode;
        Names calls;
    };
    const Case cases[] = {
        {0, {"bot alice 100 0", "bot Bob 100 2", "bot carol 100 0"}},
        {1, {"shitlist alice", "shitlist Bob", "shitlist carol"}},
        {2, {"lockdown alice", "lockdown Bob", "lockdown carol"}},
        {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RosterHarness h;
        h.join("alice");
        h.join("Bob", kFlagOperator);
        h.join("carol");
        // A check that makes users leave must not disturb the walk.
        h.checks.onCheck = [&](const std::string&) { h.roster.ClearArray(); };
        // Mode 0 passes each name with 100 and its flags, modes 1 and 2 pass only the name under
        // their own label, and mode 3 makes no call.
        h.roster.runBanCheck(c.mode, h.checks);
        EXPECT_EQ(h.checks.calls, c.calls);
    }
}

TEST(ChannelListView, GUIUpdateRebuildsTheViewFromTheRoster) {
    RosterHarness h;
    h.roster.add("peon", 40, "CLAN", "W3XP", 0, "[Frozen Throne]");
    h.roster.add("Boss", 10, "", "STAR", kFlagChannelOperator, "[Starcraft]");
    h.join("zed");
    h.view.ChannelAdd("stale", 0, "CHAT", "", 0, "", "", "");
    // GUIUpdate drops the stale row and rebuilds one row per roster user; Boss, with the
    // channel-operator flag, comes before peon, who arrived first.
    h.roster.GUIUpdate();
    EXPECT_EQ(h.sink.rows, (std::vector<RosterLine>{
                               {"Boss", 1, "(10ms) [STAR] [Starcraft]"},
                               {"peon", 11, "(40ms) [W3XP] Clan: CLAN [Frozen Throne]"},
                               {"zed", 6, "(100ms) [STAR] [STAR]"},
                           }));
    // The heading shows the channel name and, in brackets, the number of users.
    EXPECT_EQ(h.sink.heading, "Op Quarvel  [3]");
}

}  // namespace
}  // namespace quarvel::test
