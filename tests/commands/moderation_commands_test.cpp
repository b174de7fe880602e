/*
 * Drives the moderation commands through ModerationCommandsHarness: a speaker's line goes in by
 * say, or by type for the console, and the test reads what the commands queued. Most queued
 * entries are a text followed by "@" and its queue priority; the protection ban shows instead as
 * "ban queue:" or "direct:" before its line. Access levels are set in the harness's user table,
 * present puts a name into the channel roster (flag 0x02 for an operator, 0x20 for a squelched
 * user), and the lists object holds the shit, safe, tag and auto-ban lists, some of which are
 * saved to files in the harness directory.
 */
#include "commands/moderation_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "moderation_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// One row per handler: its aliases, the lowest access that reaches it, the words after the alias,
// and an optional setup run on the harness before the speaker is added.
struct WordCase {
    std::vector<std::string> words;
    int16_t level;
    std::string args;
    Sent expected;  // what the level's own speaker causes; one level below causes nothing
    std::function<void(ModerationCommandsHarness&)> setup = {};
};

TEST(ModerationCommands, EveryWordReachesItsHandlerAtItsLevelAndNotBelow) {
    // Puts Pest into the roster, so !lastban 1 has a last position to ban.
    const auto present = [](ModerationCommandsHarness& h) { h.present("Pest"); };
    // Puts pest on the shitlist, so !unexile finds him to remove.
    const auto listed = [](ModerationCommandsHarness& h) { h.lists.AddToShitlist("pest"); };
    const std::vector<WordCase> cases = {
        {{"ban", "b"}, 60, "Pest spam", {"/ban Pest spam@3"}},
        {{"kick", "k", "boot"}, 50, "Pest", {"/kick Pest@2"}},
        {{"squelch", "ignore"}, 60, "Pest", {"/squelch Pest@2"}},
        {{"unsquelch", "unignore"}, 60, "Pest", {"/unsquelch Pest@2"}},
        {{"unban", "u"}, 60, "Pest", {"/unban Pest@2"}},
        {{"timeban", "tb"}, 60, "Pest", {"/ban Pest Timeban [10 minutes] @3"}},
        {{"timebans", "listtimebans"}, 60, "", {"/w Tester Timebans:(0 users)@1"}},
        {{"lastban", "lb"}, 60, "1", {"/ban Pest Last 1@3"}, present},
        {{"channelban", "cb", "cban", "sweepban", "csweep", "channelsweep"},
         80,
         "Elsewhere",
         {"/who Elsewhere@3"}},
        {{"channelsquelch", "cs", "csquelch", "sweepsquelch"}, 80, "Elsewhere", {"/who Elsewhere@3"}},
        {{"channelshitlist", "cshit", "cshitlist", "sweepshit"}, 80, "Elsewhere", {"/who Elsewhere@3"}},
        {{"channelexile", "ce", "cexile", "sweepexile"}, 80, "Elsewhere", {"/who Elsewhere@3"}},
        {{"ipban", "ip"}, 70, "Pest", {"/ban Pest@3", "/squelch Pest@3", "/w Tester [Pest] IPbanned@1"}},
        {{"unipban", "unip"},
         70,
         "Pest",
         {"/unban Pest@3", "/unsquelch Pest@3", "/w Tester [Pest] unIPbanned@1"}},
        {{"exile", "e"},
         70,
         "Pest",
         {"/ban Pest [Exiled]@3", "/squelch Pest@3", "/w Tester [Pest] Exiled@1"}},
        {{"unexile"},
         70,
         "Pest",
         {"/unban Pest@3", "/unsquelch Pest@3", "/w Tester [Pest] Unexiled@1"},
         listed},
        {{"fban"}, 80, "Pest", {"ban queue: /ban Pest "}},
        {{"designate", "des"}, 80, "Heir", {"/designate Heir@1", "I have designated [Heir]@1"}},
        {{"op", "giveup"}, 80, "Heir", {"/designate Heir@2", "/rejoin@1"}},
        {{"safecheck"}, 50, "Pest", {"/w Tester User [Pest] not safelisted@1"}},
        {{"clearbanlist", "cbl"}, 50, "", {"/w Tester Cleared banned list.@1"}},
        {{"banned"}, 50, "", {"/w Tester Banned: (0 users)@1"}},
        {{"bancount"}, 50, "", {"/w Tester 0 users have been banned.@1"}},
        {{"shitlist", "sl", "sa", "shitadd"}, 70, "", {"/w Tester Shitlist: (0 users)@1"}},
        {{"shitdel", "shitrem", "sd"}, 70, "Pest", {"/unban Pest@3", "/w Tester User [Pest] not found@1"}},
        {{"safelist", "safeadd"}, 50, "", {"/w Tester Safelist: (0 users)@1"}},
        {{"safedel", "saferem"}, 70, "Pest", {"/w Tester User [Pest] not found@1"}},
        {{"tagban", "ta", "tl", "tagadd", "taglist", "tagbans"}, 70, "", {"/w Tester TagBans: (0 tags)@1"}},
        {{"tagdel", "tagrem", "td"}, 70, "[x]", {"/w Tester Tag [[x]] not found@1"}},
    };
    for (const WordCase& c : cases) {
        for (const std::string& word : c.words) {
            // Each alias runs twice, once at level - 1 and once at the level itself: "b" queues
            // nothing at 59 and "/ban Pest spam@3" at 60.
            for (const int16_t level : {static_cast<int16_t>(c.level - 1), c.level}) {
                SCOPED_TRACE(word + " at " + std::to_string(level));
                // A fresh harness for every run keeps lists, roster and queue from carrying over
                // to the next alias.
                ModerationCommandsHarness h;
                if (c.setup) c.setup(h);
                h.users.SetUser("Tester", level, "", "");
                h.say("Tester", "!" + word + (c.args.empty() ? "" : " " + c.args));
                EXPECT_EQ(h.sent(), level == c.level ? c.expected : Sent{});
            }
        }
    }
}

// The refusals differ in wording: kick ends with a period, shitlist and tagban speak of sufficient
// access, and safedel speaks only of higher access. Safe is safelisted in every case; Senior may
// ban him and Sixtynine may not.
TEST(ModerationCommands, SingleTargetsNeedToBeOutranked) {
    struct Case {
        const char* situation;
        std::string speaker;  // "" for the console
        std::string line;
        Sent expected;
    };
    const std::vector<Case> cases = {
        {"equal access", "Mod", "!ban Peer", {"/w Mod That user has higher access or is safelisted@1"}},
        {"the console bans anyone", "", "/ban Owner bye", {"/ban Owner bye@3"}},
        {"70 bans a lower safelisted user", "Senior", "!ban Safe", {"/ban Safe@3"}},
        {"69 cannot",
         "Sixtynine",
         "!ban Safe",
         {"/w Sixtynine That user has higher access or is safelisted@1"}},
        {"kicking oneself", "Helper", "!kick helper", {"/kick helper@2"}},
        {"kick refused",
         "Helper",
         "!kick Mod",
         {"/w Helper That user has higher access or is safelisted.@1"}},
        {"a target ending in a quote",
         "Mod",
         "!kick Pest\"",
         {"/w Mod That user has higher access or is safelisted.@1"}},
        {"squelch refused",
         "Mod",
         "!squelch Peer",
         {"/w Mod That user has higher access or is safelisted@1"}},
        {"unsquelch asks nobody", "Mod", "!unsquelch Owner", {"/unsquelch Owner@2"}},
        {"ipban refused",
         "Senior",
         "!ipban Boss",
         {"/w Senior That user has higher access or is safelisted@1"}},
        {"exile refused",
         "Senior",
         "!exile Boss",
         {"/w Senior That user has higher access or is safelisted@1"}},
        {"fban refused", "Boss", "!fban Owner", {"/w Boss That user has higher access or is safelisted@1"}},
        {"shitlist refused",
         "Senior",
         "!shitlist Boss",
         {"/w Senior You do not have sufficient access or the user is safelisted@1"}},
        {"tagban refused for a higher name",
         "Senior",
         "!tagban Boss",
         {"/w Senior You do not have sufficient access or the user is safelisted@1"}},
        {"safedel of an equal", "Senior", "!safedel Senior", {"/w Senior That user has higher access@1"}},
        {"a missing target is not taken", "Mod", "!ban", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        ModerationCommandsHarness h;
        h.lists.AddToSafelist("safe");
        // An empty speaker means the line is typed at the console, which outranks everyone.
        if (c.speaker.empty())
            h.type(c.line);
        else
            h.say(c.speaker, c.line);
        EXPECT_EQ(h.sent(), c.expected);
        // Boss is the target of several refused cases, and a refusal must leave him off both the
        // shitlist and the auto-ban list.
        EXPECT_FALSE(h.lists.IsOnShitlist("boss"));
        EXPECT_FALSE(h.lists.IsOnAutoBanList("boss"));
    }
}

TEST(ModerationCommands, WithoutOpsTheActingCommandsSaySoAndTimebanSaysNothing) {
    ModerationCommandsHarness h;
    h.chat.HaveOps = false;
    for (const char* line :
         {"!ban Pest", "!ban P*", "!kick Pest", "!unban Pest", "!unban P*", "!lastban 1", "!designate Pest"})
        h.say("Owner", line);
    h.say("Owner", "!op Pest");
    h.say("Owner", "!timeban Pest 5");
    h.say("Owner", "!fban Pest");
    Sent noOps(7, "/w Owner I don't have ops.@1");
    noOps.push_back("/w Owner I don't have ops@1");
    EXPECT_EQ(h.takeSent(), noOps);
    // The auto-ban list compares equal to its value after !cbl in ChecksAndCounts, so the refused
    // !timeban and !fban put nobody on it.
    EXPECT_TRUE(h.lists.autoBanList() == std::vector<std::string>(3));
    // These do not need operator status.
    h.say("Owner", "!squelch Pest");
    h.say("Owner", "!exile Pest");
    EXPECT_EQ(h.takeSent(), (Sent{"/squelch Pest@2", "/ban Pest [Exiled]@3", "/squelch Pest@3",
                                  "/w Owner [Pest] Exiled@1"}));
}

// The roster order is alpha, Ace, bob, annie, abe. Ace, at 60 here, is spared when Mod bans and is
// counted in the closing answer; abe, an operator, is neither banned nor counted.
TEST(ModerationCommands, PatternsActOnTheAllowedMatchesAndCountTheRest) {
    ModerationCommandsHarness h;
    h.users.SetUser("Ace", 60, "", "");
    for (const char* name : {"alpha", "Ace", "bob", "annie"}) h.present(name);
    h.present("abe", 0x02);  // an operator is never matched
    h.say("Mod", "!ban a*");
    EXPECT_EQ(h.takeSent(), (Sent{"/ban alpha a*@3", "/ban annie a*@3",
                                  "/w Mod 1 users not banned (due to access or safelist)@1"}));
    // Words after the pattern become the reason; without them the pattern itself is the reason.
    h.say("Mod", "!ban a* go away now");
    EXPECT_EQ(h.takeSent(), (Sent{"/ban alpha go away now@3", "/ban annie go away now@3",
                                  "/w Mod 1 users not banned (due to access or safelist)@1"}));
    h.say("Owner", "!kick a*");
    EXPECT_EQ(h.takeSent(), (Sent{"/kick alpha a*@2", "/kick Ace a*@2", "/kick annie a*@2"}));
    // %2-3 takes roster positions 2 and 3, which are Ace and bob: bob is kicked and Ace is
    // counted.
    h.say("Mod", "!kick %2-3");  // roster positions
    EXPECT_EQ(h.takeSent(),
              (Sent{"/kick bob %2-3@2", "/w Mod 1 users not kicked (due to access or safelist).@1"}));
    h.say("Mod", "!ban z*");
    h.say("Mod", "!kick z*");
    // %abc holds no positions and is answered like an unmatched pattern. The ban answers carry no
    // period and the kick answer does.
    h.say("Mod", "!ban %abc");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/w Mod No users found@1", "/w Mod No users found.@1", "/w Mod No users found@1"}));

    // While a flood is fought the closing answers stay away, even when nothing matched.
    h.chat.FloodMode = 1;
    h.say("Mod", "!ban z*");
    h.say("Mod", "!ban a*");
    EXPECT_EQ(h.takeSent(), (Sent{"/ban alpha a*@3", "/ban annie a*@3"}));
}

// annie is flagged as squelched, so the squelch pattern passes her over without counting her,
// while Ace at 60 is counted; the unsquelch pattern acts on annie alone.
TEST(ModerationCommands, SquelchPatternsSkipTheSquelchedAndUnsquelchOnlyThem) {
    ModerationCommandsHarness h;
    h.users.SetUser("Ace", 60, "", "");
    h.present("alpha");
    h.present("Ace");
    h.present("annie", 0x20);  // already squelched
    h.say("Mod", "!squelch a*");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/squelch alpha@2", "/w Mod 1 users not squelched (due to access or safelist)@1"}));
    h.say("Mod", "!unsquelch a*");
    h.say("Mod", "!unsquelch z*");
    EXPECT_EQ(h.takeSent(), (Sent{"/unsquelch annie@2", "/w Mod No users found@1"}));
    // FloodMode 2 silences the no-match answers of both commands.
    h.chat.FloodMode = 2;
    h.say("Mod", "!unsquelch z*");
    h.say("Mod", "!squelch z*");
    EXPECT_EQ(h.sent(), Sent{});
}

// HandleBanInfo reads server lines of the form "<name> was banned by Op." and records the name
// both as banned in the roster and on the auto-ban list.
TEST(ModerationCommands, UnbanLiftsBansAndForgetsTheAutoBan) {
    ModerationCommandsHarness h;
    h.moderation.HandleBanInfo("Pest was banned by Op.");
    h.moderation.HandleBanInfo("pete was banned by Op.");
    h.moderation.HandleBanInfo("bob was banned by Op.");
    ASSERT_TRUE(h.lists.IsOnAutoBanList("pest"));
    h.say("Mod", "!unban Pest sorry");
    EXPECT_EQ(h.takeSent(), Sent{"/unban Pest sorry@2"});
    EXPECT_FALSE(h.lists.IsOnAutoBanList("pest"));
    EXPECT_FALSE(h.roster.isBanned("pest"));

    // A pattern unban matches the names recorded as banned, not the names present: pete is lifted
    // at priority 3 and shown in White at the console, and bob stays banned.
    h.say("Mod", "!unban pe*");
    EXPECT_EQ(h.takeSent(), Sent{"/unban pete@3"});
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"pete", White}}}));
    EXPECT_TRUE(h.roster.isBanned("bob"));
}

TEST(ModerationCommands, TimebansBanForTheGivenMinutesAndListInLinesOfFour) {
    struct Case {
        std::string args;
        std::string line;
        int32_t seconds;
    };
    // Minutes turn into seconds, so 1.5 gives 90. xyz, 0 and 5abc fall back to 10 minutes, but
    // only after 0 does the rest of the line stay as the reason. 35,791,394 minutes is
    // 2,147,483,640 s, just under the signed 32-bit limit.
    const std::vector<Case> cases = {
        {"bob xyz", "/ban bob Timeban [10 minutes] @3", 600},
        {"bob 1.5 spam and more", "/ban bob Timeban [1.5 minutes] spam and more@3", 90},
        {"bob 0 x", "/ban bob Timeban [10 minutes] x@3", 600},
        {"bob 5abc", "/ban bob Timeban [10 minutes] @3", 600},
        {"bob 35791394", "/ban bob Timeban [35791394 minutes] @3", 2147483640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ModerationCommandsHarness h;
        h.say("Mod", "!timeban " + c.args);
        EXPECT_EQ(h.sent(), Sent{c.line});
        EXPECT_EQ(h.moderation.flood().timebans(), (std::vector<Timeban>{{"bob", c.seconds}}));
    }
    // Seconds that do not fit 32 bits, or a time running backwards, are refused outright.
    for (const char* args : {"bob 35791395", "bob 99999999999999999999999", "bob -5"}) {
        SCOPED_TRACE(args);
        ModerationCommandsHarness h;
        h.say("Mod", std::string("!timeban ") + args);
        EXPECT_EQ(h.sent(), Sent{"/w Mod Timeban time out of range@1"});
        EXPECT_TRUE(h.moderation.flood().timebans().empty());
    }

    ModerationCommandsHarness h;
    h.users.SetUser("Ace", 60, "", "");
    for (const char* name : {"alpha", "Ace", "annie", "bob"}) h.present(name);
    h.say("Mod", "!tb a* 2 flood");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/ban alpha Timeban [2 minutes] flood@3", "/ban annie Timeban [2 minutes] flood@3",
                    "/w Mod 1 users not banned (due to access or safelist)@1"}));
    h.say("Mod", "!tb Peer");
    EXPECT_EQ(h.takeSent(), Sent{"/w Mod That user has higher access or is safelisted@1"});
    for (const char* name : {"carl", "dora", "emil"}) h.say("Mod", std::string("!tb ") + name);
    // The queue is emptied and one second is ticked, so the 2-minute bans show 119 s left and the
    // 10-minute ones show 599.
    h.queue.clear();
    h.moderation.everySecond();
    h.say("Mod", "!timebans");
    // Timebans are listed four to a line, and the last line ends with the count.
    EXPECT_EQ(h.sent(), (Sent{"/w Mod Timebans:alpha/119, annie/119, carl/599, dora/599, @1",
                              "/w Mod Timebans: emil/599(5 users)@1"}));
}

// !lastban n takes the last n roster positions, u3 to u5 for 3; u4 at 60 is spared and counted.
TEST(ModerationCommands, LastbanBansTheLastNPositions) {
    const auto channelOfFive = [](ModerationCommandsHarness& h) {
        h.users.SetUser("u4", 60, "", "");
        for (const char* name : {"u1", "u2", "u3", "u4", "u5"}) h.present(name);
    };
    ModerationCommandsHarness h;
    channelOfFive(h);
    h.say("Mod", "!lastban 3");
    EXPECT_EQ(h.takeSent(), (Sent{"/ban u3 Last 3@3", "/ban u5 Last 3@3",
                                  "/w Mod 1 users not banned (due to access or safelist).@1"}));
    h.say("Owner", "!lb 5 cleanup");  // the whole channel, and no further
    EXPECT_EQ(h.takeSent(), (Sent{"/ban u1 cleanup@3", "/ban u2 cleanup@3", "/ban u3 cleanup@3",
                                  "/ban u4 cleanup@3", "/ban u5 cleanup@3"}));
    h.say("Owner", "!lb 6");
    h.say("Owner", "!lb 0");
    h.say("Owner", "!lb many");
    // The three lines bring two answers: one for a count above the roster's five users, and one
    // finding no users.
    EXPECT_EQ(h.takeSent(),
              (Sent{"/w Owner There aren't that many users in the channel@1", "/w Owner No users found@1"}));
}

// A user's sweep only queues /who for the channel and sets the sweep mode, without an answer. The
// console's sweep also shows the LightGreen answer, and a sweep without a channel queues nothing.
TEST(ModerationCommands, SweepsStartSilentlyForUsersAndAnswerTheConsole) {
    struct Case {
        const char* word;
        uint8_t mode;
        const char* answer;
    };
    for (const Case& c : {Case{"cb", ChannelSweep::Ban, "Sweep-Banning Channel [Clan Xyz]"},
                          Case{"cs", ChannelSweep::Squelch, "Sweep-Squelching Channel [Clan Xyz]"},
                          Case{"cshit", ChannelSweep::Shitlist, "Sweep-Shitlisting Channel [Clan Xyz]"},
                          Case{"ce", ChannelSweep::Exile, "Sweep-Exiling Channel [Clan Xyz]"}}) {
        SCOPED_TRACE(c.word);
        ModerationCommandsHarness h;
        h.say("Boss", std::string("!") + c.word + " Clan Xyz");
        EXPECT_EQ(h.takeSent(), Sent{"/who Clan Xyz@3"});
        EXPECT_EQ(h.moderation.sweep().SweepMode(), c.mode);
        h.type(std::string("/") + c.word + " Clan Xyz");
        EXPECT_EQ(h.takeSent(), Sent{"/who Clan Xyz@3"});
        EXPECT_EQ(h.shown().back(), (Line{{c.answer, LightGreen}}));
        h.say("Boss", std::string("!") + c.word);
        EXPECT_EQ(h.sent(), Sent{});
    }
}

// Exile puts pest on the shitlist and the auto-ban list without writing banlist.txt, and ipban
// puts worm on the auto-ban list. The reason follows the name in the ban line and is left out of
// the squelch.
TEST(ModerationCommands, ExileAndIpBansRememberTheUserAndTheirReversesForgetHim) {
    ModerationCommandsHarness h;
    h.say("Senior", "!exile Pest");
    h.say("Senior", "!ipban Char*Worm flooding");  // a Diablo II name is acted on by its account
    EXPECT_EQ(h.takeSent(), (Sent{"/ban Pest [Exiled]@3", "/squelch Pest@3", "/w Senior [Pest] Exiled@1",
                                  "/ban Worm flooding@3", "/squelch Worm@3", "/w Senior [Worm] IPbanned@1"}));
    EXPECT_TRUE(h.lists.IsOnShitlist("pest"));
    EXPECT_FALSE(h.dir.read("banlist.txt").has_value());  // an exile is not saved by itself
    EXPECT_TRUE(h.lists.IsOnAutoBanList("pest"));
    EXPECT_TRUE(h.lists.IsOnAutoBanList("worm"));

    // Unexiling a name that was never exiled is answered as not found and queues no unban or
    // unsquelch.
    h.say("Senior", "!unexile Ghost");
    EXPECT_EQ(h.takeSent(), Sent{"/w Senior User [Ghost] not found@1"});
    h.say("Senior", "!unexile Pest");
    h.say("Senior", "!unipban Worm");
    EXPECT_EQ(h.takeSent(), (Sent{"/unban Pest@3", "/unsquelch Pest@3", "/w Senior [Pest] Unexiled@1",
                                  "/unban Worm@3", "/unsquelch Worm@3", "/w Senior [Worm] unIPbanned@1"}));
    EXPECT_FALSE(h.lists.IsOnShitlist("pest"));
    EXPECT_FALSE(h.lists.IsOnAutoBanList("pest"));
    EXPECT_FALSE(h.lists.IsOnAutoBanList("worm"));
}

// While the queue has credit, the protection ban joins the ban queue; at credit 0 it is sent
// directly. The safelisted Friend gets no ban and no answer.
TEST(ModerationCommands, FbanIsTheProtectionBan) {
    ModerationCommandsHarness h;
    h.say("Boss", "!fban Pest go");
    h.queue.credit = 0;  // a quiet queue bans at once
    h.say("Boss", "!fban Worm");
    h.lists.AddToSafelist("friend");
    h.say("Boss", "!fban Friend");
    EXPECT_EQ(h.sent(), (Sent{"ban queue: /ban Pest go", "direct: /ban Worm "}));
    EXPECT_TRUE(h.lists.IsOnAutoBanList("pest"));
    EXPECT_TRUE(h.lists.IsOnAutoBanList("worm"));
}

// Banned names come five to a line, with the count on the last one. !cbl zeroes the roster's ban
// count and clears the six names from the auto-ban list as well.
TEST(ModerationCommands, ChecksAndCounts) {
    ModerationCommandsHarness h;
    h.lists.AddToSafelist("friend");
    h.say("Helper", "!safecheck Friend");
    // !safecheck without a name answers nothing.
    h.say("Helper", "!safecheck");
    for (const char* name : {"a1", "a2", "a3", "a4", "a5", "a6"})
        h.moderation.HandleBanInfo(std::string(name) + " was banned by Op.");
    h.say("Helper", "!banned");
    h.say("Helper", "!bancount");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/w Helper User [Friend] is safelisted@1", "/w Helper Banned: a1, a2, a3, a4, a5, @1",
                    "/w Helper Banned: a6(6 users)@1", "/w Helper 6 users have been banned.@1"}));
    h.say("Helper", "!cbl");
    EXPECT_EQ(h.takeSent(), Sent{"/w Helper Cleared banned list.@1"});
    EXPECT_EQ(h.roster.GetBanCount(), 0);
    EXPECT_EQ(h.lists.autoBanList(), std::vector<std::string>(3));
}

// The shitlist ban adds "[Shitlist]" after the reason, and banlist.txt holds the name in lower
// case with a CRLF ending.
TEST(ModerationCommands, ShitlistAddsBansAndSavesAndListsInLines) {
    ModerationCommandsHarness h;
    h.say("Senior", "!shitlist Pest spamming again");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/ban Pest spamming again [Shitlist]@3", "/w Senior [Pest] added to the shitlist.@1"}));
    EXPECT_EQ(h.dir.read("banlist.txt"), "pest\r\n");
    for (const char* name : {"b", "c", "d", "e"}) h.lists.AddToShitlist(name);
    h.say("Senior", "!sl");
    // The names come four to a line in name order, so pest, added first, is listed last.
    EXPECT_EQ(h.takeSent(),
              (Sent{"/w Senior Shitlist: b, c, d, e, @1", "/w Senior Shitlist: pest(5 users)@1"}));

    h.say("Senior", "!sd Pest");
    h.say("Senior", "!sd Ghost");  // the unban goes out all the same
    EXPECT_EQ(h.takeSent(), (Sent{"/unban Pest@3", "/w Senior User [Pest] removed@1", "/unban Ghost@3",
                                  "/w Senior User [Ghost] not found@1"}));
    // Removing pest rewrites banlist.txt with only the other four names.
    EXPECT_EQ(h.dir.read("banlist.txt"), "b\r\nc\r\nd\r\ne\r\n");
}

// Mod is below the 70 that adding needs, so the list stays empty. Senior adding Pest twice queues
// the unban and the answer twice, but the safelist holds him once. He is also taken off the
// shitlist, the auto-ban list and the roster's bans, and both files are rewritten.
TEST(ModerationCommands, SafelistAddTakesTheUserOffEveryBanList) {
    ModerationCommandsHarness h;
    h.lists.AddToShitlist("pest");
    h.moderation.HandleBanInfo("Pest was banned by Op.");
    h.say("Mod", "!safeadd Pest");  // adding needs 70
    h.say("Mod", "!safelist");
    EXPECT_EQ(h.takeSent(), Sent{"/w Mod Safelist: (0 users)@1"});
    h.say("Senior", "!safeadd Pest");
    h.say("Senior", "!safeadd Pest");
    EXPECT_EQ(h.takeSent(), (Sent{"/unban Pest@1", "/w Senior [Pest] added to the safelist.@1",
                                  "/unban Pest@1", "/w Senior [Pest] added to the safelist.@1"}));
    EXPECT_EQ(h.lists.SafelistText(), "pest(1 users)");
    EXPECT_FALSE(h.lists.IsOnShitlist("pest"));
    EXPECT_FALSE(h.lists.IsOnAutoBanList("pest"));
    EXPECT_FALSE(h.roster.isBanned("pest"));
    EXPECT_EQ(h.dir.read("safelist.txt"), "pest\r\n");
    EXPECT_EQ(h.dir.read("banlist.txt"), "");

    h.say("Senior", "!safedel Pest");
    h.say("Senior", "!safedel Boss");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/w Senior User [Pest] removed@1", "/w Senior That user has higher access@1"}));
    // Senior cannot remove Boss, who has higher access, but the console can, and safelist.txt is
    // then rewritten empty.
    h.lists.AddToSafelist("boss");
    h.type("/safedel Boss");  // the console removes anyone
    EXPECT_FALSE(h.lists.IsOnSafelist("boss"));
    EXPECT_EQ(h.dir.read("safelist.txt"), "");
}

// Only present names that match the tag are banned, through the ban queue with Tag[<tag>] as the
// reason: [xy]Boss at 80 is passed over and two does not match. The tag is stored and saved in
// lower case.
TEST(ModerationCommands, TagbanBansPresentMatchesAndSaves) {
    ModerationCommandsHarness h;
    h.present("[XY]one");
    h.present("two");
    h.present("[xy]Boss");
    h.users.SetUser("[xy]Boss", 80, "", "");
    h.say("Senior", "!tagban [XY]*");
    EXPECT_EQ(h.takeSent(),
              (Sent{"/w Senior [[XY]*] added to tagbans.@1", "ban queue: /ban [XY]one Tag[[xy]*]"}));
    EXPECT_EQ(h.dir.read("tagbans.txt"), "[xy]*\r\n");
    h.say("Senior", "!tl");
    // The second !td finds the tag already gone.
    h.say("Senior", "!td [xy]*");
    h.say("Senior", "!td [xy]*");
    EXPECT_EQ(h.takeSent(), (Sent{"/w Senior TagBans: [xy]*(1 tags)@1", "/w Senior Tag [[xy]*] removed@1",
                                  "/w Senior Tag [[xy]*] not found@1"}));
    EXPECT_EQ(h.dir.read("tagbans.txt"), "");
}

// The account after the star names the target, so Char*Heir designates Heir. !giveup designates at
// priority 2 and then queues /rejoin.
TEST(ModerationCommands, DesignationGoesOutAsLinesOfTheirOwn) {
    ModerationCommandsHarness h;
    h.say("Boss", "!des Char*Heir");
    h.say("Boss", "!giveup Heir");
    EXPECT_EQ(h.sent(),
              (Sent{"/designate Heir@1", "I have designated [Heir]@1", "/designate Heir@2", "/rejoin@1"}));
}

// Answers that repeat a speaker's word start with a text of their own, so the word never reaches the server
// as a command, whether the answer is whispered or said in the channel.
TEST(ModerationCommands, EchoedWordsNeverLeadAnAnswer) {
    // Every answer at priority 1 is checked, whether WhisperCmds puts it in a whisper or in the
    // channel, and none may start with /ban.
    for (const bool whisper : {true, false}) {
        SCOPED_TRACE(whisper ? "whispered" : "in the channel");
        ModerationCommandsHarness h;
        h.settings.WhisperCmds = whisper;
        for (const char* line : {"!safecheck /ban", "!ipban /ban", "!unipban /ban", "!exile /ban",
                                 "!unexile /ban", "!shitlist /ban", "!sd /ban", "!safeadd /ban",
                                 "!safedel /ban", "!tagban /ban", "!td /ban", "!des /ban", "!lb /ban"})
            h.say("Owner", line);
        size_t answers = 0;
        for (const Queued& q : h.queue.lines) {
            if (q.priority != 1) continue;  // the commands' own ban lines go at 3
            ++answers;
            EXPECT_FALSE(q.text.starts_with("/ban")) << q.text;
        }
        // Thirteen lines are said and at least twelve answers must have been checked, so a set of
        // commands that stayed silent would fail.
        EXPECT_GE(answers, 12u);
    }
}

}  // namespace
}  // namespace quarvel::test
