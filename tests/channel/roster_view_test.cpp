/*
 * Checks the roster's pure helpers and the view built on them. rosterIcon picks a picture from the
 * name, then the flags, then the product code, with Warcraft III tier and race as the last step.
 * rosterToolTip builds the hover text from ping, product, clan and message. The view tests drive a
 * RosterView through RosterHarness, whose sink must mirror the view's lines and get a heading with
 * the count. They cover sorting, duplicate names, removal and whether the list is shown.
 */
#include "channel/roster_view.h"

#include <gtest/gtest.h>

#include <set>

#include "channel/user_flags.h"
#include "roster_harness.h"

namespace quarvel::test {
namespace {

// The first two rows get 65 despite the squelch flag and the plain CHAT product, so a matching
// name beats every flag. The match ignores case but not the realm: the @useast row falls back to
// the CHAT icon 2.
TEST(RosterIcon, FollowsNamesThenFlagsThenProduct) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char* product;
        const char* tier;
        const char* race;
        int icon;
    };
    // Squelch (10) beats operator (1). Channel operator also gives 1 even on a ranked W3XP user.
    // Empty, lowercase and JSTR product codes all land on 8.
    const Case cases[] = {
        {"Tamsel", kFlagSquelched, "STAR", "", "", 65},
        {"TAMSEL@USWEST", 0, "CHAT", "", "", 65},
        {"tamsel@useast", 0, "CHAT", "", "", 2},
        {"sq", kFlagSquelched | kFlagOperator, "STAR", "", "", 10},
        {"op", kFlagOperator, "STAR", "", "", 1},
        {"realop", kFlagChannelOperator | kFlagNoUdp, "W3XP", "6", "T", 1},
        {"rep", kFlagBlizzardRep, "STAR", "", "", 6},
        {"u", 0, "CHAT", "", "", 2},
        {"u", 0, "D2DV", "", "", 3},
        {"u", 0, "D2XP", "", "", 4},
        {"u", 0, "DRTL", "", "", 5},
        {"u", 0, "STAR", "", "", 6},
        {"u", 0, "SEXP", "", "", 7},
        {"u", 0, "W2BN", "", "", 9},
        {"u", 0, "LPCW", "", "", 62},
        {"u", 0, "FRCW", "", "", 63},
        {"u", 0, "JSTR", "", "", 8},
        {"u", 0, "", "", "", 8},
        {"u", 0, "star", "", "", 8},
        // Reign of Chaos: tiers 2 to 5, races U H N O R within a tier.
        {"u", 0, "WAR3", "1", "H", 11},
        {"u", 0, "WAR3", "2", "U", 12},
        {"u", 0, "WAR3", "2", "R", 16},
        {"u", 0, "WAR3", "3", "U", 17},
        {"u", 0, "WAR3", "4", "N", 24},
        {"u", 0, "WAR3", "5", "R", 31},
        {"u", 0, "WAR3", "6", "H", 11},
        {"u", 0, "WAR3", "3", "T", 11},
        {"u", 0, "WAR3", "3", "h", 11},
        {"u", 0, "WAR3", "", "", 11},
        // Frozen Throne: races H N O R T U, tiers 2 to 6 within a race.
        {"u", 0, "W3XP", "1", "T", 11},
        {"u", 0, "W3XP", "2", "H", 32},
        {"u", 0, "W3XP", "6", "H", 36},
        {"u", 0, "W3XP", "2", "N", 37},
        {"u", 0, "W3XP", "4", "O", 44},
        {"u", 0, "W3XP", "5", "R", 50},
        {"u", 0, "W3XP", "6", "T", 56},
        {"u", 0, "W3XP", "6", "U", 61},
        {"u", 0, "W3XP", "7", "U", 11},
        {"u", 0, "W3XP", "22", "U", 11},
        {"u", 0, "W3XP", "3", "UU", 11},
    };
    // SCOPED_TRACE puts name, product, tier and race on any failure, because many rows share the
    // name "u".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.product + " " + c.tier + c.race);
        EXPECT_EQ(rosterIcon(c.name, c.flags, c.product, c.tier, c.race), c.icon);
    }
}

// WAR3 tiers 2 to 5 times five races gives 20 pictures and W3XP tiers 2 to 6 times six races gives
// 30. With no overlap that makes 50, running without gaps from 12 to 61.
TEST(RosterIcon, EveryWarcraft3TierAndRaceHasItsOwnPicture) {
    std::set<int> icons;
    for (const char* t : {"2", "3", "4", "5"})
        for (const char* r : {"U", "H", "N", "O", "R"}) icons.insert(rosterIcon("u", 0, "WAR3", t, r));
    for (const char* t : {"2", "3", "4", "5", "6"})
        for (const char* r : {"H", "N", "O", "R", "T", "U"}) icons.insert(rosterIcon("u", 0, "W3XP", t, r));
    // A count below 50 would mean two tier and race pairs share an icon.
    EXPECT_EQ(icons.size(), 50u);
    EXPECT_EQ(*icons.begin(), 12);
    EXPECT_EQ(*icons.rbegin(), 61);
}

// The clan part shows only for WAR3 and W3XP and only when the clan is not empty. STAR with TAB
// and W3XP with an empty clan both leave it out. A negative ping is printed as is.
TEST(RosterToolTip, ShowsPingProductClanForWarcraft3AndTheText) {
    struct Case {
        int32_t ping;
        const char* product;
        const char* clan;
        const char* message;
        const char* tip;
    };
    // The last row shows that the space before the message stays even when the message is empty:
    // "(16ms) [] ".
    const Case cases[] = {
        {120, "WAR3", "TAB", "[Warcraft III]", "(120ms) [WAR3] Clan: TAB [Warcraft III]"},
        {0, "W3XP", "", "[Frozen]", "(0ms) [W3XP] [Frozen]"},
        {-1, "STAR", "TAB", "[Starcraft(0 wins)][Ops]", "(-1ms) [STAR] [Starcraft(0 wins)][Ops]"},
        {16, "", "", "", "(16ms) [] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        EXPECT_EQ(rosterToolTip(c.ping, c.product, c.clan, c.message), c.tip);
    }
}

// Channel operators (RealOp) sort before operators (TempOp), and both sort before plain users, who
// stay in the order they joined. The second ALICE is dropped because names match without regard to
// case, even though it has operator flags; alice keeps her STAR icon 6.
TEST(RosterView, OperatorsGoOnTopAndNamesAreNotRepeated) {
    RosterHarness h;
    h.view.ChannelAdd("alice", 0, "STAR", "[Starcraft]", 30, "", "", "");
    h.view.ChannelAdd("TempOp", kFlagOperator, "CHAT", "[Chat]", 0, "", "", "");
    h.view.ChannelAdd("bob", 0, "W3XP", "[Frozen]", 90, "3", "O", "CLN");
    h.view.ChannelAdd("RealOp", kFlagChannelOperator, "WAR3", "[Reign]", 5, "2", "H", "");
    h.view.ChannelAdd("ALICE", kFlagOperator, "CHAT", "", 0, "", "", "");
    // bob's icon 43 is W3XP race O, tier 3: the O block starts at 42 for tier 2.
    const std::vector<RosterLine> expected = {
        {"RealOp", 1, "(5ms) [WAR3] [Reign]"},
        {"TempOp", 1, "(0ms) [CHAT] [Chat]"},
        {"alice", 6, "(30ms) [STAR] [Starcraft]"},
        {"bob", 43, "(90ms) [W3XP] Clan: CLN [Frozen]"},
    };
    // The view and the sink must agree line for line, since the sink holds what the widget shows.
    EXPECT_EQ(h.view.lines(), expected);
    EXPECT_EQ(h.sink.rows, expected);
    EXPECT_EQ(h.view.ViewCount(), 4);
    // Two spaces separate the heading text from the bracketed count.
    EXPECT_EQ(h.sink.heading, "Op Quarvel  [4]");
}

// ChannelDel matches names without regard to case, and deleting a missing name must leave the
// count at 0 instead of going negative.
TEST(RosterView, DelRemovesTheFirstMatchingLineAndNeverCountsBelowZero) {
    RosterHarness h;
    h.view.ChannelAdd("alice", 0, "STAR", "", 0, "", "", "");
    h.view.ChannelAdd("bob", 0, "STAR", "", 0, "", "", "");
    h.view.ChannelDel("BOB");
    EXPECT_EQ(h.sink.names(), std::vector<std::string>{"alice"});
    EXPECT_EQ(h.sink.heading, "Op Quarvel  [1]");
    h.view.ChannelDel("alice");
    // The second delete and the unknown name find nothing; ViewCount must stay 0.
    h.view.ChannelDel("alice");
    h.view.ChannelDel("nobody");
    EXPECT_EQ(h.view.ViewCount(), 0);
    EXPECT_TRUE(h.sink.rows.empty());
    EXPECT_EQ(h.sink.heading, "Op Quarvel  [0]");
}

// While the sink reports the list as hidden, adding users must leave the sink's heading alone.
// countHeading still works out the text the heading would have.
TEST(RosterView, TheHeadingFollowsTheCountOnlyWhileTheListIsShown) {
    RosterHarness h;
    h.view.setHeading("Op Quarvel");
    h.sink.shown = false;  // the clan list is in front
    h.view.ChannelAdd("alice", 0, "STAR", "", 0, "", "", "");
    EXPECT_EQ(h.sink.heading, "Op Quarvel");
    // countHeading uses the current count even when the sink has not been updated.
    EXPECT_EQ(h.view.countHeading(), "Op Quarvel  [1]");
    h.sink.shown = true;
    h.view.ChannelAdd("bob", 0, "STAR", "", 0, "", "", "");
    EXPECT_EQ(h.sink.heading, "Op Quarvel  [2]");
    // clear empties rows and count but does not rewrite the heading.
    h.view.clear();
    EXPECT_TRUE(h.sink.rows.empty());
    EXPECT_EQ(h.view.ViewCount(), 0);
    EXPECT_EQ(h.sink.heading, "Op Quarvel  [2]");  // the channel event sets the heading itself
}

}  // namespace
}  // namespace quarvel::test
