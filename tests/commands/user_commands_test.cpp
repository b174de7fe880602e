// The user commands behind the parser: the answers, what the user table and users.txt hold afterwards, and
// the refusals of the speaker's own level, with and without the rank system.
#include <gtest/gtest.h>

#include "user_mail_harness.h"

namespace quarvel::test {
namespace {

using colors::Orange;
using colors::Silver;

// users.txt fields are double-quoted, so a quote inside a name, flag or rank would end its field
// early. One refusal covers all three.
constexpr const char* kQuoteRefused = "Names, flags and ranks cannot contain a double quote (\").";

struct ChangeCase {
    const char* what;
    const char* speaker;
    const char* line;
    // answer() also gives "" when more than one line was queued.
    const char* answer;  // "" for nothing queued
    const char* user;
    const char* entry;  // DescribeUser of `user` afterwards
};

// GoogleTest prints a parameter through PrintTo, so a failing case is shown by its `what`.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class AddWithoutRanks : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(AddWithoutRanks, AnswersAndStores) {
    const ChangeCase& c = GetParam();
    // Each case gets a new harness holding Owner 100, Boss 80, Mod 60, Peer 60, Low 50 and Friend
    // 20.
    UserMailHarness h;
    EXPECT_EQ(h.answer(c.speaker, c.line), c.answer);
    EXPECT_EQ(h.entry(c.user), c.entry);
}

// The command line is cut to six words, so "!set bob 50 Clan Grunt Leader Of Old" keeps the rank
// "Clan Grunt Leader". Access is read from its leading digits: "45abc" gives 45 and "many" gives
// 0. 40000 is outside int16 and refused. Mod (60) may give 59 but not 60, and cannot change Peer
// at an equal 60. A bare "!add" queues nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddWithoutRanks,
    ::testing::Values(
        ChangeCase{"three rank words", "Owner", "!add bob 50 Clan Grunt Leader",
                   "[bob] added to bot with Access: 50, and Rank: Clan Grunt Leader", "bob",
                   "[bob] Access: 50 | Rank: Clan Grunt Leader"},
        ChangeCase{"the line counts six words", "Owner", "!set bob 50 Clan Grunt Leader Of Old",
                   "[bob] added to bot with Access: 50, and Rank: Clan Grunt Leader", "bob",
                   "[bob] Access: 50 | Rank: Clan Grunt Leader"},
        ChangeCase{"no rank", "Owner", "!add bob 50", "[bob] added to bot with Access: 50", "bob",
                   "[bob] Access: 50 | Rank: None"},
        ChangeCase{"no access word stores 0", "Owner", "!add bob", "[bob] added to bot with Access: 0", "bob",
                   "[bob] Access: 0 | Rank: None"},
        ChangeCase{"an access that is no number is 0", "Owner", "!add bob many Peon",
                   "[bob] added to bot with Access: 0, and Rank: Peon", "bob",
                   "[bob] Access: 0 | Rank: Peon"},
        ChangeCase{"a leading number counts", "Owner", "!add bob 45abc", "[bob] added to bot with Access: 45",
                   "bob", "[bob] Access: 45 | Rank: None"},
        ChangeCase{"access 0 keeps the entry", "Owner", "!add Low 0", "[Low] added to bot with Access: 0",
                   "Low", "[Low] Access: 0 | Rank: None"},
        ChangeCase{"just below the speaker", "Mod", "!add bob 59", "[bob] added to bot with Access: 59",
                   "bob", "[bob] Access: 59 | Rank: None"},
        ChangeCase{"the speaker's own access", "Mod", "!add bob 60",
                   "You cannot set access higher than yours", "bob", "[bob] was not found."},
        ChangeCase{"a user of equal access", "Mod", "!add Peer 10", "That user has higher access than you",
                   "Peer", "[Peer] Access: 60 | Rank: None"},
        ChangeCase{"a user above", "Mod", "!add Owner 10", "That user has higher access than you", "Owner",
                   "[Owner] Access: 100 | Rank: None"},
        ChangeCase{"an access no entry holds", "Owner", "!add bob 40000",
                   "Access must be a number from -32768 to 32767.", "bob", "[bob] was not found."},
        ChangeCase{"a quote in the rank", "Owner", "!add bob 50 a\",\"x\",999,\"", kQuoteRefused, "bob",
                   "[bob] was not found."},
        ChangeCase{"a quote in the name", "Owner", "!add bo\"b 50", kQuoteRefused, "bo\"b",
                   "[bo\"b] was not found."},
        ChangeCase{"no user word", "Owner", "!add", "", "Owner", "[Owner] Access: 100 | Rank: None"}));

TEST(UserCommands, AddAnswersAtPriorityOneAndSavesWithItsMessage) {
    UserMailHarness h;
    EXPECT_EQ(h.say("Owner", "!add bob 50 Peon"),
              Lines{"[bob] added to bot with Access: 50, and Rank: Peon@1"});
    // The save is reported in the console in Silver: six harness users plus bob make 7.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file saved (7 users)", Silver}}}));
    EXPECT_NE(h.file().find("\"bob\",50,\"\",\"Peon\"\r\n"), std::string::npos);
}

TEST(UserCommands, AddOverAnEntryClearsItsFlagsAndKeepsItsRankWhenNoneIsGiven) {
    UserMailHarness h;
    // bob starts with flag "D" and rank "Chief".
    h.db.SetUser("bob", 30, "D", "Chief");
    EXPECT_EQ(h.answer("Owner", "!add bob 40"), "[bob] added to bot with Access: 40");
    // No flag shows before "|", so the add cleared D. With no rank word given, Chief stays.
    EXPECT_EQ(h.entry("bob"), "[bob] Access: 40 | Rank: Chief");
}

TEST(UserCommands, TheConsoleSetsAnyAccessAndTheAnswerStaysInTheConsole) {
    UserMailHarness h;
    // The console goes in with no speaker and may set access 500, above Owner's 100.
    h.type("/add Owner 500 Founder");
    EXPECT_EQ(h.entry("Owner"), "[Owner] Access: 500 | Rank: Founder");
    // Nothing is queued for the channel; the answer appears only in the console view, in
    // LightGreen.
    EXPECT_TRUE(h.queue.lines.empty());
    EXPECT_TRUE(containsInOrder(
        h.view.linesWithoutStamps(),
        {{{"[Owner] added to bot with Access: 500, and Rank: Founder", colors::LightGreen}}}));
}

TEST(UserCommands, RemoveNeedsMoreAccessThanTheUserAndSavesTheFile) {
    UserMailHarness h;
    // The safelist holds "friend" in lower case, yet "!rem Friend" below is refused, so the match
    // ignores case.
    h.safelist.names.insert("friend");
    // All four words refuse Mod (60) against Peer, who has an equal 60.
    for (const char* word : {"rem", "del", "remove", "delete"}) {
        EXPECT_EQ(h.answer("Mod", std::string("!") + word + " Peer"),
                  "That user has higher access than you or is safelisted.")
            << word;
    }
    EXPECT_EQ(h.answer("Mod", "!rem Friend"), "That user has higher access than you or is safelisted.");
    EXPECT_EQ(h.answer("Mod", "!rem Low"), "User [Low] removed");
    // Removing Low leaves 5 of the six users, and the file is saved at once.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file saved (5 users)", Silver}}}));
    EXPECT_EQ(h.file().find("\"Low\""), std::string::npos);
    EXPECT_EQ(h.answer("Mod", "!rem nobody"), "User [nobody] not found");
    // With no name after the command, nothing is queued.
    EXPECT_EQ(h.say("Mod", "!rem"), Lines{});

    // The console removes even Owner at 100.
    h.type("/rem Owner");
    EXPECT_EQ(h.entry("Owner"), "[Owner] was not found.");
}

TEST(UserCommands, SetrankWithoutRanks) {
    UserMailHarness h;
    h.db.SetUser("Low", 50, "", "Old");
    // The six-word cut keeps "Of" and drops "Old".
    EXPECT_EQ(h.answer("Mod", "!setrank Low Clan Grunt Leader Of Old"),
              "User [Low] changed from: Old to: Clan Grunt Leader Of");
    // The save reports 6 users because setrank changes no count.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file saved (6 users)", Silver}}}));
    EXPECT_EQ(h.answer("Mod", "!setrank Peer Grunt"), "That user has higher access or is safelisted.");
    // From 80 on no right over the user is needed.
    EXPECT_EQ(h.answer("Boss", "!setrank Owner Founder"), "User [Owner] changed from:  to: Founder");
    EXPECT_EQ(h.answer("Mod", "!setrank nobody Grunt"), "User [nobody] not found");
    EXPECT_EQ(h.answer("Mod", "!setrank Low a\"b"), kQuoteRefused);
    // The refused quoted rank left Low's rank from the first setrank.
    EXPECT_EQ(h.entry("Low"), "[Low] Access: 50 | Rank: Clan Grunt Leader Of");
    EXPECT_EQ(h.say("Mod", "!setrank Low"), Lines{});
    // Missing either the rank word or the name queues nothing.
    EXPECT_EQ(h.say("Mod", "!setrank"), Lines{});
}

TEST(UserCommands, SetflagStoresUpperCaseAndWaitsForTheNextSave) {
    UserMailHarness h;
    h.db.SetUser("Low", 50, "c", "");
    const std::string before = h.file();
    // The flag word is stored upper case: "d" becomes "D".
    EXPECT_EQ(h.answer("Boss", "!setflag Low d"), "User [Low] changed from: c to: D");
    EXPECT_EQ(h.db.GetUserFlags("Low"), "D");
    // "!setflags" with no flag word clears the flags to "".
    EXPECT_EQ(h.answer("Boss", "!setflags Low"), "User [Low] changed from: D to: ");
    EXPECT_EQ(h.answer("Boss", "!setflag Low a\"b"), kQuoteRefused);
    EXPECT_EQ(h.answer("Boss", "!setflag Owner d"), "That user has higher access than you");
    EXPECT_EQ(h.answer("Boss", "!setflag nobody d"), "User [nobody] not found");
    EXPECT_EQ(h.say("Boss", "!setflag"), Lines{});
    // None of these changes was written, so users.txt is byte for byte as before.
    EXPECT_EQ(h.file(), before);
    // The console sets a flag on Owner, whom Boss (80) could not change.
    h.type("/setflag Owner d");
    EXPECT_EQ(h.db.GetUserFlags("Owner"), "D");
}

TEST(UserCommands, PromoteAndDemoteWithoutRanksSayTheSystemIsOff) {
    UserMailHarness h;
    // The two messages differ: only promote's ends with a period, and both are compared exactly.
    EXPECT_EQ(h.answer("Mod", "!promote Low"), "Ranks system not activated.");
    EXPECT_EQ(h.answer("Mod", "!demote Low"), "Ranks system not activated");
}

TEST(UserCommands, WithRanksAddGoesThroughTheRankTable) {
    UserMailHarness h;
    h.useRanks();
    // The rank word matches "Grunt" regardless of case, and takes the table's access 40 and flag
    // C.
    EXPECT_EQ(h.answer("Mod", "!add bob grunt"), "[bob] added to bot with Access: 40, and Rank: Grunt");
    EXPECT_EQ(h.db.GetUserFlags("bob"), "C");
    // A bare 45 is not a table access, yet bob keeps the rank Grunt.
    EXPECT_EQ(h.answer("Mod", "!add bob 45"), "[bob] added to bot with Access: 45, and Rank: Grunt");
    // Officer's 80 is above Mod's 60.
    EXPECT_EQ(h.answer("Mod", "!set bob Officer"), "You cannot set access higher than yours");
    // With ranks on, access 0 removes the entry, unlike the "access 0 keeps the entry" case
    // without ranks.
    EXPECT_EQ(h.answer("Boss", "!add bob 0"), "[bob] removed from bot.");
    // Officer's table entry has True in its fourth field, and the answer adds "(Safelisted)".
    EXPECT_EQ(h.answer("Owner", "!add bob Officer"),
              "[bob] added to bot with Access: 80, and Rank: Officer(Safelisted)");
    EXPECT_EQ(h.answer("Owner", "!add bob 50 a\"b"), kQuoteRefused);
}

TEST(UserCommands, WithRanksSetrankGivesTheRanksAccessAndRefusesAnUnknownRank) {
    UserMailHarness h;
    h.useRanks();
    // setrank answers with the add message, giving the table's access 40.
    EXPECT_EQ(h.answer("Mod", "!setrank Low grunt"), "[Low] added to bot with Access: 40, and Rank: Grunt");
    // An unknown rank would bring the speaker's own access.
    EXPECT_EQ(h.answer("Mod", "!setrank Low Warlord"), "You cannot set access higher than yours");
    // After the refusal Low keeps 40, flag C and Grunt.
    EXPECT_EQ(h.entry("Low"), "[Low] Access: 40 C| Rank: Grunt");
    h.type("/setrank Low Chief");
    // The console may give Chief's 100 and flag D.
    EXPECT_EQ(h.entry("Low"), "[Low] Access: 100 D| Rank: Chief");
}

TEST(UserCommands, WithRanksPromoteAndDemoteMoveOneRank) {
    UserMailHarness h;
    h.useRanks();
    h.db.SetUser("Low", 20, "", "Peon");
    // Peon 20 moves up to Grunt 40. A second promote would give Officer's 80, above Mod's 60.
    EXPECT_EQ(h.answer("Mod", "!promote Low"), "[Low] added to bot with Access: 40, and Rank: Grunt");
    EXPECT_EQ(h.answer("Mod", "!promote Low"), "You cannot set access higher than yours");
    EXPECT_EQ(h.answer("Mod", "!demote Low"), "[Low] added to bot with Access: 20, and Rank: Peon");
    // Peon is the table's last rank.
    EXPECT_EQ(h.answer("Mod", "!demote Low"), "That user is at the lowest rank already");
    // Friend's record holds an empty rank.
    EXPECT_EQ(h.answer("Mod", "!promote Friend"), "That user has no rank.");
    EXPECT_EQ(h.say("Mod", "!promote"), Lines{});
    h.db.SetUser("Owner", 100, "", "Chief");
    // The highest-rank answer comes even though Owner (100) is above Boss (80).
    EXPECT_EQ(h.answer("Boss", "!promote Owner"), "That user is at the highest rank already");
}

}  // namespace
}  // namespace quarvel::test
