/*
 * Drives the join screen through ScreenHarness and checks, for each rule a joiner meets at the
 * door, what the fake protection queue received, whether the join stays open and what the console
 * showed. Each case builds a fresh harness and sets lists, access, flood or password state first.
 * It then calls PreScreenJoin or the harness's join helper and reads the queue's direct,
 * queued-ban and line records. The sweep tests feed ChannelSweep server lines one at a time and
 * advance the virtual clock to reach its timer. The tick test hooks onQueue so the password check
 * is re-entered while a tick is sending.
 */
#include <gtest/gtest.h>

#include "screen_harness.h"

namespace quarvel::test {
namespace {

using colors::LightGreen;
using colors::Silver;
using colors::White;
using colors::Yellow;

const std::string kWar3 = "3RAW 1R 3";  // level 3, no clan

// Builds a statstring in the same shape as kWar3 with the level spliced in; the clan is given
// reversed and appended after one blank only when it is non-empty, so war3(3) equals kWar3.
std::string war3(int level, const std::string& clanReversed = "") {
    return "3RAW 1R " + std::to_string(level) + (clanReversed.empty() ? "" : " " + clanReversed);
}

// Under full lockdown an unspared joiner is closed out, and the send credit decides what else
// happens. Either the ban goes straight out and is charged, or no ban is sent and the name is only
// remembered for the auto-ban.
TEST(JoinScreen, FullLockdownBansAtTheDoorByTheCredit) {
    struct Case {
        int32_t credit;
        std::vector<std::string> direct, queued, autoBans;
        int32_t creditAfter;
        std::vector<Line> console;
    };
    // At 299 the direct ban charges 200 units through chargeCredit, so the fake's credit reads 499
    // afterwards; at 300 neither the direct nor the queued record gets a line.
    const Case cases[] = {
        // Credit to spare: the protection ban queues nothing, but the user is remembered.
        {300, {}, {}, {"", "", "intruder"}, 300, {}},
        {299, {"/ban intruder EFP"}, {}, {"", "", ""}, 499, {{{"EFP Sent", White}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        ScreenHarness h;
        h.flood.setFullLockdown(true);
        h.queue.credit = c.credit;
        h.screen.PreScreenJoin("intruder", "intruder");
        EXPECT_FALSE(h.screen.JoinOpen());
        EXPECT_EQ(h.queue.direct, c.direct);
        EXPECT_EQ(h.queue.bans, c.queued);
        EXPECT_EQ(h.queue.credit, c.creditAfter);
        EXPECT_EQ(h.lists.autoBanList(), c.autoBans);
        EXPECT_EQ(h.shown(), c.console);
    }
}

// The safelist, access 70 and the bot's own name each keep the door open even with no credit, and
// none of them consumes the armed EFP-first ban.
TEST(JoinScreen, TheDoorSparesTheBotSafelistedUsersAndAccessSeventyAndLeavesEfpFirstArmed) {
    ScreenHarness h;
    h.lists.AddToSafelist("Friend");
    h.users.access["seventy"] = 70;
    h.flood.setFullLockdown(true);
    h.flood.setEfpFirst(true);
    h.queue.credit = 0;
    // Seventy matches the lower-case access key only because the access lookup folds case.
    for (const char* name : {"Friend", "Seventy", "quarvelbot"}) {
        SCOPED_TRACE(name);
        h.screen.PreScreenJoin(name, name);
        EXPECT_TRUE(h.screen.JoinOpen());
    }
    EXPECT_TRUE(h.queue.allBans().empty());
    EXPECT_TRUE(h.queue.lines.empty());
    EXPECT_EQ(h.lists.autoBanList(), (std::vector<std::string>{"", "", ""}));

    // The armed ban waits for the next joiner who is not spared.
    EXPECT_TRUE(h.flood.EfpFirst());
    h.users.access["sixtynine"] = 69;
    // Access 69 is one short of the spared level, so this joiner takes the armed ban; that disarms
    // EfpFirst and sends at once with its own reason.
    h.screen.PreScreenJoin("SixtyNine", "SixtyNine");
    EXPECT_FALSE(h.screen.JoinOpen());
    EXPECT_FALSE(h.flood.EfpFirst());
    EXPECT_EQ(h.queue.direct, std::vector<std::string>{"/ban SixtyNine EFP First"});
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"EFP First Sent", White}}}));
}

// On Diablo II the display name holds a character before the asterisk; both door bans target the
// account part after it, with a leading asterisk.
TEST(JoinScreen, DiabloTwoDoorBansNameTheAccount) {
    ScreenHarness h;
    h.queue.diablo = true;
    h.queue.credit = 0;
    h.flood.setFullLockdown(true);
    h.screen.PreScreenJoin("Char*acct", "acct");
    h.flood.setFullLockdown(false);
    h.flood.setEfpFirst(true);
    // With lockdown off only the armed EFP-first ban can close this join, so the expected reasons
    // tell the two bans apart.
    h.screen.PreScreenJoin("Other*acc2", "acc2");
    EXPECT_EQ(h.queue.direct, (std::vector<std::string>{"/ban *acct EFP", "/ban *acc2 EFP First"}));
}

// Tagban patterns match regardless of case, as [XYZ]grunt shows, yet access 70 still overrides
// them; the ban reason quotes the pattern inside Tag[...].
TEST(JoinScreen, TheShitlistAndTagbansBanTheJoinerAndCloseHisJoin) {
    ScreenHarness h;
    h.lists.AddToShitlist("Pest");
    h.lists.AddTagban("[xyz]*");
    h.users.access["[xyz]boss"] = 70;
    h.join("Pest");
    EXPECT_FALSE(h.screen.JoinOpen());
    h.join("[XYZ]grunt");
    EXPECT_FALSE(h.screen.JoinOpen());
    h.join("[xyz]boss");
    EXPECT_TRUE(h.screen.JoinOpen());
    // xbob would match if the brackets were a character class; staying open shows they are matched
    // literally.
    h.join("xbob");
    EXPECT_TRUE(h.screen.JoinOpen());
    EXPECT_EQ(h.queue.bans,
              (std::vector<std::string>{"/ban Pest ShitListed", "/ban [XYZ]grunt Tag[[xyz]*]"}));
}

// A remembered name is banned on return, and the credit picks the route. Below 150 it goes as a
// direct ban with the reason in brackets, at 150 through the protection ban's direct send, and at
// 250 as an ordinary queued ban.
TEST(JoinScreen, AutoBanMemoryBansAReturningUser) {
    struct Case {
        int32_t credit;
        bool diablo;
        std::vector<std::string> direct, queued;
    };
    const Case cases[] = {
        {149, false, {"/ban evader [AutoBan]"}, {}},
        {149, true, {"/ban *evader [AutoBan]"}, {}},
        {150, false, {"/ban evader AutoBan"}, {}},  // the protection ban's own direct path
        {250, false, {}, {"/ban evader AutoBan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        ScreenHarness h;
        h.queue.credit = c.credit;
        // On Diablo the direct ban names the account with a leading asterisk, like the door bans.
        h.queue.diablo = c.diablo;
        h.lists.AddToAutoBanList("Evader");
        h.screen.PreScreenJoin("Evader", "Evader");
        EXPECT_FALSE(h.screen.JoinOpen());
        EXPECT_EQ(h.queue.direct, c.direct);
        EXPECT_EQ(h.queue.bans, c.queued);
    }
    // A name the roster saw banned is banned again under his own spelling.
    ScreenHarness h;
    // The roster's banned mark alone is enough, with no auto-ban list entry, and the ban keeps the
    // joiner's spelling rather than a lower-cased form.
    h.roster.addBanned("Marked");
    h.screen.PreScreenJoin("Marked", "Marked");
    EXPECT_FALSE(h.screen.JoinOpen());
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban Marked AutoBan"});
}

// The virtual clock never advances, so all eleven joins fall within the same instant.
TEST(JoinScreen, ARejoinBannedUserIsStillCountedForTheMassLoad) {
    ScreenHarness h;
    // Eleven joins within a second: the last ones pass the mass-load threshold.
    for (int i = 0; i < 10; ++i)
        h.screen.PreScreenJoin("load" + std::to_string(i), "load" + std::to_string(i));
    // Clearing drops the first ten joins' output so only the rejoin's bans are checked; both bans
    // appear, fast-rejoin first and then load-protect.
    h.queue.clear();
    h.screen.PreScreenJoin("load9", "load9");  // a fast rejoin as well
    EXPECT_FALSE(h.screen.JoinOpen());
    EXPECT_EQ(h.queue.bans, (std::vector<std::string>{"/ban load9 FastRejoin", "/ban load9 LoadProtect"}));
}

// The lockdown level acts as an access floor: a joiner below it is banned at priority 3, with the
// [Lockdown] reason outside load mode and with no reason in it.
TEST(JoinScreen, LockdownByLevelAndInLoadMode) {
    struct Case {
        int16_t level;
        bool loadMode;
        int access;
        std::vector<Queued> lines;
    };
    // At level 0 load mode still bans anyone under access 20, while without load mode level 0
    // locks nobody out.
    const Case cases[] = {
        {50, false, 40, {{"/ban user [Lockdown]", 3}}},
        {50, false, 60, {}},
        {50, true, 40, {{"/ban user", 3}}},
        {0, true, 19, {{"/ban user", 3}}},
        {0, true, 20, {}},
        {0, false, 0, {}},
        // Access 70 and more is never locked out, whatever the level.
        {100, false, 69, {{"/ban user [Lockdown]", 3}}},
        {100, false, 70, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.access));
        ScreenHarness h;
        h.flood.setLockdownLevel(c.level);
        h.queue.loadMode = c.loadMode;
        h.users.access["user"] = c.access;
        h.join("user");
        EXPECT_EQ(h.queue.lines, c.lines);
        // JoinOpen is expected false exactly when a line was queued, so every ban in this table
        // also closes the join.
        EXPECT_EQ(h.screen.JoinOpen(), c.lines.empty());
    }
}

// LevelBan 5 and LevelKick 8 split the levels into three outcomes: level 3 is banned, level 6
// kicked and 10 passes; each reason carries its configured number, and both go at priority 2.
TEST(JoinScreen, WarcraftThreeLevelsClanTagsAndTheAutoSafelist) {
    struct Case {
        std::string statstring;
        std::vector<Queued> lines;
        std::vector<std::string> bans;
        bool open;
    };
    // A reversed clan that matches a tagban is banned as a tag even at level 10, while the
    // AutoSafeTag clan is safelisted and so escapes the level ban at level 3.
    const Case cases[] = {
        {war3(3), {{"/ban peon [LevelBan (5)]", 2}}, {}, false},
        {war3(6), {{"/kick peon [LevelKick (8)]", 2}}, {}, false},
        {war3(10, "ZYX"), {}, {"/ban peon Tag[xyz]"}, false},
        {war3(10, "CBA"), {}, {}, true},  // clan ABC: safelisted on the way in
        {war3(3, "CBA"), {}, {}, true},
        {"RATS 0 0 0 0 0 0 0 0 RATS", {}, {}, true},  // levels are a Warcraft III thing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statstring);
        ScreenHarness h;
        h.settings.LevelBan = 5;
        h.settings.LevelKick = 8;
        // Given in lower case while the statstring carries upper case, so the clan comparison
        // folds case.
        h.settings.AutoSafeTag = "abc";
        h.lists.AddTagban("xyz");
        h.join("peon", c.statstring);
        EXPECT_EQ(h.queue.lines, c.lines);
        EXPECT_EQ(h.queue.bans, c.bans);
        EXPECT_EQ(h.screen.JoinOpen(), c.open);
    }
    ScreenHarness h;
    h.settings.AutoSafeTag = "abc";
    h.settings.LevelMessage = "Come back stronger";
    h.settings.LevelBan = 5;
    // One join both safelists peon and announces it in yellow, naming the tag as configured.
    h.join("peon", war3(3, "CBA"));
    EXPECT_TRUE(h.lists.IsOnSafelist("peon"));
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"[peon] autosafelisted(clan Tag: abc)", Yellow}}}));
    h.join("grunt", war3(3));
    // A LevelMessage replaces the default level reason, and the ban drops to priority 1.
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/ban grunt Come back stronger", 1}}));
}

TEST(JoinScreen, SquelchedUsersAreUnsquelchedWhenSafeAndIpBannedWhenAsked) {
    ScreenHarness h;
    h.lists.AddToSafelist("friend");
    // A safelisted joiner with both flags is unsquelched at priority 2, and the display gains both
    // tags at its end.
    const ScreenedJoin j = h.join("friend", "RATS 0 0 0 0 0 0 0 0 RATS", 0x20 | 0x02);
    EXPECT_EQ(j.display.substr(j.display.size() - 16), "[Squelched][Ops]");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/unsquelch friend", 2}}));
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"[friend] unsquelched/unipbanned (safelist)", Yellow}}}));

    // The same single flag on an unsafe joiner leads to a ban only once IPBan is turned on.
    h.join("foe", "RATS 0 0 0 0 0 0 0 0 RATS", 0x20);
    EXPECT_TRUE(h.queue.bans.empty());
    h.settings.IPBan = true;
    h.join("foe2", "RATS 0 0 0 0 0 0 0 0 RATS", 0x20);
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban foe2 IP Ban"});
}

// In flood mode 2 a join is dropped only when the user is unsafe and both the chat window and
// logging are off; any one of these keeps it.
TEST(JoinScreen, MaximumFloodModeDropsJoinsNobodyWouldSee) {
    struct Case {
        bool safe, chatWindow, logging;
        bool dropped;
    };
    const Case cases[] = {
        {false, false, false, true},
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, false},
    };
    for (const Case& c : cases) {
        ScreenHarness h;
        h.chat.FloodMode = 2;
        h.settings.ChatWindow = c.chatWindow;
        h.settings.Logging = c.logging;
        if (c.safe) h.lists.AddToSafelist("user");
        const ScreenedJoin j = h.join("user");
        EXPECT_EQ(j.dropped, c.dropped);
        // The product is filled in even for a dropped join.
        EXPECT_EQ(j.product, "STAR");
    }
}

// With BotBan on, a ping of -1 closes a safelisted user's join without banning him, while an
// unsafe joiner with the same ping is banned.
TEST(JoinScreen, ASafelistedPingSpooferIsSparedButHisJoinIsClosed) {
    ScreenHarness h;
    h.settings.BotBan = true;
    h.lists.AddToSafelist("friend");
    h.join("friend", "RATS 0 0 0 0 0 0 0 0 RATS", 0, -1);
    EXPECT_FALSE(h.screen.JoinOpen());
    EXPECT_TRUE(h.queue.allBans().empty());
    h.join("spoofer", "RATS 0 0 0 0 0 0 0 0 RATS", 0, -1);
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban spoofer BotBan-PingSpoof"});
}

// Mode 2 bans an unknown joiner and whispers him to send the password; access 80 and the safelist
// bypass it entirely.
TEST(JoinScreen, PasswordModeOneAsksAndModeTwoBansUnlessSafeOrHighAccess) {
    ScreenHarness h;
    h.password.setPassMode(2);
    // Clearing after setPassMode leaves only what the joins themselves queue.
    h.queue.clear();
    h.users.access["op"] = 80;
    h.lists.AddToSafelist("friend");
    h.join("op");
    h.join("friend");
    EXPECT_TRUE(h.queue.lines.empty());
    h.join("Stranger");
    EXPECT_FALSE(h.screen.JoinOpen());
    // The ban and the whisper use the lower-cased name although the joiner is Stranger.
    EXPECT_EQ(h.queue.bans, std::vector<std::string>{"/ban stranger Password Protection"});
    EXPECT_EQ(h.queue.lines,
              (std::vector<Queued>{{"/w stranger Whisper pass to gain access to channel", 1}}));
}

// --- sweeps ---

TEST(ChannelSweep, EndsOnTheSingleNameLineTheTimerOrAnotherLine) {
    // A comma-separated sweep ends when a line holds a single name; brackets around a name are
    // dropped before the command is queued.
    ScreenHarness h;
    // Starting queues the /who request at priority 3; the header line that answers it queues
    // nothing.
    h.sweep.StartSweep("Clan X", "Starter", 80, ChannelSweep::Ban);
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/who Clan X", 3}}));
    h.queue.clear();
    h.sweep.SweepLine("Users in channel Clan X:");
    h.sweep.SweepLine("alice, [BOB]");
    // One name without a comma marks the final line, so the sweep stops and reports completion.
    h.sweep.SweepLine("carol");
    EXPECT_EQ(h.sweep.SweepMode(), 0);
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/ban alice", 2}, {"/ban BOB", 2}, {"/ban carol", 2}}));
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"[Bot] Done Entering Channel-Sweep into BotQue", LightGreen}}}));

    // Four users: two lines of two, ended by the timer 100 ms after the first.
    h.sweep.StartSweep("Clan X", "Starter", 80, ChannelSweep::Squelch);
    h.queue.clear();
    // Each line holds two names, so neither ends the list; only the timer can.
    h.sweep.SweepLine("a1, a2");
    h.sweep.SweepLine("a3, a4");
    // The timer counts from the first list line, so 99 ms leaves the sweep running and the next
    // millisecond ends it; squelches go at priority 1, unlike bans at 2.
    h.clock.advance(99);
    EXPECT_EQ(h.sweep.SweepMode(), ChannelSweep::Squelch);
    h.clock.advance(1);
    EXPECT_EQ(h.sweep.SweepMode(), 0);
    EXPECT_EQ(h.queue.lines.size(), 4u);
    EXPECT_EQ(h.queue.lines[0], (Queued{"/squelch a1", 1}));

    // A channel that does not exist: the server's next line ends it.
    h.sweep.StartSweep("Nowhere", "Starter", 80, ChannelSweep::Ban);
    // No header or list follows, and this line is no list of names, so it ends the sweep at once.
    h.sweep.SweepLine("That channel does not exist.");
    EXPECT_EQ(h.sweep.SweepMode(), 0);
}

// An exile sweep skips users at or above the starter's access of 80 and safelisted users. Everyone
// else is banned at priority 2, squelched at priority 1 and shitlisted.
TEST(ChannelSweep, SparesTheStartersPeersAndTheSafelistAndExilesTheRest) {
    ScreenHarness h;
    h.users.access["peer"] = 80;
    h.users.access["oppy"] = 90;
    h.lists.AddToSafelist("friend");
    h.sweep.StartSweep("x", "Starter", 80, ChannelSweep::Exile);
    h.queue.clear();
    h.sweep.SweepLine("peer, friend");
    // [OPPY] has access 90, above the starter's, and is spared once its brackets are removed.
    h.sweep.SweepLine("[OPPY], foe");
    h.sweep.SweepLine("last");
    EXPECT_EQ(
        h.queue.lines,
        (std::vector<Queued>{{"/ban foe", 2}, {"/squelch foe", 1}, {"/ban last", 2}, {"/squelch last", 1}}));
    EXPECT_TRUE(h.lists.IsOnShitlist("foe"));
    EXPECT_TRUE(h.lists.IsOnShitlist("last"));
    // The shitlist is saved as the sweep ends.
    EXPECT_EQ(h.dir.read("banlist.txt"), "foe\r\nlast\r\n");
}

// The other server family puts the whole list on the header line, blank-separated; the blanks
// inside the channel name are not taken as names.
TEST(ChannelSweep, ReadsTheOtherServerFamilysBlankSeparatedList) {
    ScreenHarness h;
    h.users.access["peer"] = 80;
    h.sweep.StartSweep("Clan Of The Long Name", "Starter", 80, ChannelSweep::Ban);
    h.queue.clear();
    h.sweep.SweepLine("Users in channel Clan Of The Long Name: alice peer bob");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/ban alice", 2}, {"/ban bob", 2}}));
    // A long list goes on over further lines of names; the timer ends it 100 ms after the first.
    h.sweep.SweepLine("carol dave");
    h.clock.advance(99);
    EXPECT_EQ(h.sweep.SweepMode(), ChannelSweep::Ban);
    h.clock.advance(1);
    EXPECT_EQ(h.sweep.SweepMode(), 0);
    EXPECT_EQ(h.queue.lines,
              (std::vector<Queued>{{"/ban alice", 2}, {"/ban bob", 2}, {"/ban carol", 2}, {"/ban dave", 2}}));
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"[Bot] Done Entering Channel-Sweep into BotQue", LightGreen}}}));
    // Or a line that is no list of names ends it at once.
    h.sweep.StartSweep("x", "Starter", 80, ChannelSweep::Ban);
    h.sweep.SweepLine("Users in channel x: erin");
    // This server message ends the sweep after erin's ban was already queued.
    h.sweep.SweepLine("You are not a channel operator, so you cannot do that!");
    EXPECT_EQ(h.sweep.SweepMode(), 0);
}

// A line the sweep queues may be answered at once; an answer that ends the sweep stops the rest of the
// line, and a squelch sweep never turns into bans.
TEST(ChannelSweep, AnAnswerThatEndsTheSweepDuringItsOwnSendStopsIt) {
    // onQueue makes the server refuse the first squelch while it is being sent, so a2 and a3 are
    // never queued.
    ScreenHarness h;
    h.sweep.StartSweep("x", "Starter", 80, ChannelSweep::Squelch);
    h.queue.clear();
    h.queue.onQueue = [&](std::string_view line) {
        if (line == "/squelch a1") h.sweep.SweepLine("You are not a channel operator here.");
    };
    h.sweep.SweepLine("a1, a2, a3");
    EXPECT_EQ(h.queue.lines, (std::vector<Queued>{{"/squelch a1", 1}}));
}

// A password tick whose ban of first adds new waiting entries must still count second down by
// exactly one.
TEST(Ticks, ABanThatBringsAJoinBackDoesNotDisturbTheCountdown) {
    ScreenHarness h;
    h.password.setPassMode(1);
    h.settings.PassDelay = 2;
    h.password.CheckChannelPass("first");
    // second takes the PassDelay in force when it is added, 5, so one tick should leave 4.
    h.settings.PassDelay = 5;
    h.password.CheckChannelPass("second");
    // The hook fires only for the ban of first and adds two entries while PassTick is still
    // running.
    h.queue.onQueue = [&](std::string_view line) {
        if (line.rfind("/ban first", 0) != 0) return;
        h.password.CheckChannelPass("third");
        h.password.CheckChannelPass("fourth");
    };
    h.password.PassTick();
    int32_t secondLeft = -1;
    for (const PassWaitingEntry& e : h.password.PassWaiting())
        if (e.name == "second") secondLeft = e.seconds;
    EXPECT_EQ(secondLeft, 4);
}

}  // namespace
}  // namespace quarvel::test
