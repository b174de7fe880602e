/*
 * Test ranks.txt loading, the rank table's console lines and list text, ApplyRank, PromoteUser and
 * DemoteUser with their answers, users.txt and safelist effects, clan auto-ranking with and
 * without the rank table, and rank greetings through Greeter. RanksHarness builds a RanksModule on
 * the UsersHarness parts and hands out its Ranks and ClanAutoRank, so rank changes reach the
 * harness's user database, safelist and console. Its loadRanks and loadUsers write a file, apply
 * it and clear the console, so `said()` later holds only what the action under test printed. Tests
 * load ranks before users, and clan tests toggle the settings flags between calls to see each
 * switch's effect.
 */
#include "users/ranks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "../channel/recording_queue.h"
#include "channel/channel_state.h"
#include "channel/greeter.h"
#include "channel/user_rank_greetings.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "users/ranks_module.h"
#include "users_harness.h"

namespace quarvel {

// Lets gtest print a RankEntry; names and greetings are cut to 40 bytes and made printable, so
// megabyte-long or binary fields from the hostile-file test print briefly.
inline void PrintTo(const RankEntry& r, std::ostream* os) {
    *os << "{\"" << test::printableBytes(r.Name.substr(0, 40)) << "\", " << r.Access << ", \"" << r.UserFlags
        << "\", " << r.Safelist << ", \"" << test::printableBytes(r.Greet.substr(0, 40)) << "\"}";
}

}  // namespace quarvel

namespace quarvel::test {
namespace {

using colors::Cyan;
using colors::LightGreen;
using colors::Orange;
using colors::Silver;

// Five ranks, highest first: the first line is free text, Grunt's line uses parentheses, and
// Probation's safelist field is "0"; the bracket lines map each clan rank to a rank name.
constexpr const char* kRanks =
    "Ranks of the clan, highest first\r\n"
    "{Chieftan|100|DC|True|All hail ^U}\r\n"
    "{Shaman|80|C|True|Welcome shaman ^U}\r\n"
    "(Grunt|40|C|False|Hi ^U)\r\n"
    "{Peon|20||False|Welcome}\r\n"
    "{Probation|10|C|0|}\r\n"
    "[Probation]=Probation\r\n"
    "[Peon]=Peon\r\n"
    "[Grunt]=Grunt\r\n"
    "[Shaman]=Shaman\r\n"
    "[Chieftan]=Chieftan\r\n";

struct RanksHarness : UsersHarness {
    RanksModule ranksModule{settings, chat, console, folder, db, safelist};
    Ranks& ranks = ranksModule.ranks();
    ClanAutoRank& clan = ranksModule.clan();

    // RanksFile on, so applyRanksFileSetting loads ranks.txt instead of clearing the table.
    RanksHarness() { settings.RanksFile = true; }
    void loadRanks(std::string_view bytes) {
        dir.write("ranks.txt", bytes);
        ranksModule.applyRanksFileSetting();
        // Clearing the view drops the load message, so tests see only their own console lines.
        view.lines.clear();
    }
    void loadUsers(std::string_view bytes) {
        loadFile(bytes);
        view.lines.clear();
    }
    std::optional<UserEntry> user(std::string_view name) const {
        const UserEntry* e = db.table().find(name);
        // A copy, so later changes to the table do not show in a value already taken.
        return e ? std::optional<UserEntry>(*e) : std::nullopt;
    }
    // The users, sorted by name, as "name access flags rank" words.
    std::string users() const {
        std::vector<std::string> out;
        for (const UserEntry& e : db.table().entries())
            if (!e.blank())
                out.push_back(e.Name + " " + std::to_string(e.Access) + " " + e.Flags + " " + e.Rank);
        std::sort(out.begin(), out.end());
        std::string joined;
        for (const std::string& s : out) joined += (joined.empty() ? "" : " | ") + s;
        return joined;
    }
};

Line problemLine(const std::string& line, const std::string& reason) {
    // The file line followed by ten blanks, then the reason, as two Orange parts of one console
    // line.
    return {{"Invalid ranks file: " + line + "          ", Orange}, {reason, Orange}};
}

// --- ranks.txt ---

TEST(RanksFile, EachLineKindAndLineEnd) {
    // Lines end in CRLF, LF or a lone CR; blank lines and lines not starting with a brace or
    // parenthesis are not ranks.
    RanksHarness h;
    h.dir.write("ranks.txt",
                "\r\n"
                "free comment | with bars\n"
                "{Chieftan|100|DC|True|All hail ^U}|ignored|fields\r"
                "(Grunt|-40|c|1|Hi ^U)\r\n"
                "{| 7 ||false|}\n"
                "[Grunt]= Grunt Leader \r\n"
                "[grunt]=not a map line\r\n"
                " [Peon]=not one either\r\n"
                "[Chieftan]=first\r\n"
                "[Chieftan]=Chieftan\r\n");
    h.ranks.LoadRanks();
    // Fields after the fifth are dropped, "-40" and " 7" are read as numbers, "1" counts as true,
    // and a rank may have an empty name.
    EXPECT_EQ(h.ranks.table().ranks, (std::vector<RankEntry>{{"Chieftan", 100, "DC", true, "All hail ^U"},
                                                             {"Grunt", -40, "c", true, "Hi ^U"},
                                                             {"", 7, "", false, ""}}));
    // Only lines starting at column 0 with a key in its exact case are map lines; the value keeps
    // its blanks.
    ClanRankMap map;
    map[ClanRank::Grunt] = " Grunt Leader ";
    map[ClanRank::Chieftan] = "Chieftan";  // the later line wins
    EXPECT_EQ(h.ranks.clanRankMap(), map);
    // The count covers rank lines only, not map lines.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Ranks file loaded (3 ranks)", Silver}}}));
}

TEST(RanksFile, BadFieldsAreReportedInTwoPartsOnOneLine) {
    struct Case {
        std::string line;
        std::vector<std::string> reasons;
        std::optional<RankEntry> kept;
    };
    // Lines containing a double quote are refused as a whole, because users.txt stores names,
    // flags and ranks in quotes.
    const std::string quote = "Names, flags and ranks cannot contain a double quote (\").";
    // Each case: the bad line, the reasons reported for it, and the rank it leaves (nullopt when
    // refused). Missing fields take defaults and each is reported, so "{Peon" gives four reasons;
    // a bad access becomes 0, and "yes" reads as false.
    const Case cases[] = {
        {"{Peon|20|C|True", {"Not Enough Fields Specified"}, RankEntry{"Peon", 20, "C", true, ""}},
        {"{Peon", std::vector<std::string>(4, "Not Enough Fields Specified"),
         RankEntry{"Peon", 0, "", false, ""}},
        {"{Peon|abc|C|False|x}",
         {"Type Mismatch(Wrong data in a field)"},
         RankEntry{"Peon", 0, "C", false, "x"}},
        {"{Peon|32768|C|False|x}", {"#6 Overflow"}, RankEntry{"Peon", 0, "C", false, "x"}},
        {"{Peon|" + std::string(400, '9') + "|C|yes|x}",
         {"#6 Overflow", "Type Mismatch(Wrong data in a field)"},
         RankEntry{"Peon", 0, "C", false, "x"}},
        {"{Peon|-32768|C|-1|x}", {}, RankEntry{"Peon", -32768, "C", true, "x"}},
        {"{Peon|20.5|C|False|x}", {}, RankEntry{"Peon", 20, "C", false, "x"}},  // halves to even
        // users.txt could not hold these: a rank such as this one would forge a user with access 999.
        {"{a\",\"evil\",999,\"\",\"|20|C|False|x}", {quote}, std::nullopt},
        {"{Peon|20|C\"|False|x}", {quote}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RanksHarness h;
        // A good line after each case shows that loading goes on after a bad line.
        h.dir.write("ranks.txt", c.line + "\r\n{Next|5|C|False|}\r\n");
        h.ranks.LoadRanks();
        std::vector<Line> expected;
        for (const std::string& r : c.reasons) expected.push_back(problemLine(c.line, r));
        // The refused cases leave only "Next"; the rest keep two ranks.
        const size_t count = c.kept ? 2 : 1;
        expected.push_back({{"Ranks file loaded (" + std::to_string(count) + " ranks)", Silver}});
        EXPECT_EQ(h.said(), expected);
        ASSERT_EQ(h.ranks.table().ranks.size(), count);
        if (c.kept) {
            EXPECT_EQ(h.ranks.table().ranks[0], *c.kept);
        }
        EXPECT_EQ(h.ranks.table().ranks.back().Name, "Next");
    }
}

TEST(RanksFile, MissingFileAndTheRanksFileSwitch) {
    RanksHarness h;
    h.loadRanks(kRanks);
    ASSERT_EQ(h.ranks.table().ranks.size(), 5u);

    // Switching the setting off empties the table without a console line but keeps the map names.
    h.settings.RanksFile = false;
    h.ranksModule.applyRanksFileSetting();
    EXPECT_TRUE(h.ranks.table().ranks.empty());
    EXPECT_EQ(h.ranks.clanRankMap()[ClanRank::Grunt], "Grunt");  // the map names stay
    EXPECT_TRUE(h.said().empty());

    h.settings.RanksFile = true;
    h.ranksModule.applyRanksFileSetting();
    EXPECT_EQ(h.ranks.table().ranks.size(), 5u);
    // With the file gone, loading clears the table and the map and says so in Orange.
    std::filesystem::remove(h.dir.path() / "ranks.txt");
    h.ranksModule.applyRanksFileSetting();
    EXPECT_TRUE(h.ranks.table().ranks.empty());
    EXPECT_EQ(h.ranks.clanRankMap(), ClanRankMap{});
    // The first line is the reload at the second switch; switching off printed nothing.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Ranks file loaded (5 ranks)", Silver}},
                                           {{"No Ranks.txt File Found", Orange}}}));
}

TEST(RanksFile, HostileFilesNeverCrash) {
    // Every byte value four times over; the other inputs are embedded NULs, 1 MiB fields, a line
    // of bars and 20000 short lines.
    std::string everyByte;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::string withNul = std::string("{Nul\0Name|20|C|False|Hi\0}\r\n", 27);
    const std::string hugeLine = "{" + std::string(1 << 20, 'a') + "|20|C|False|" + std::string(1 << 20, 'g');
    const std::string allBars = "{" + std::string(1 << 20, '|');
    const std::string manyLines = [] {
        std::string s;
        for (int i = 0; i < 20000; ++i)
            s += "{R" + std::to_string(i) + "|" + std::to_string(i % 30000) + "|C|0|}\n";
        return s;
    }();
    for (const std::string& bytes : {everyByte, withNul, hugeLine, allBars, manyLines}) {
        RanksHarness h;
        h.dir.write("ranks.txt", bytes);
        h.ranks.LoadRanks();
        ASSERT_FALSE(h.view.lines.empty());
        // Whatever was loaded, the last console line reports the number of ranks the table holds.
        EXPECT_EQ(h.said().back().back().text,
                  "Ranks file loaded (" + std::to_string(h.ranks.table().ranks.size()) + " ranks)");
        // What did load can be used.
        (void)h.ranks.RankList();
        (void)h.ranks.ApplyRank("bob 10", "Quarvel", true);
    }
    RanksHarness h;
    h.dir.write("ranks.txt", withNul);
    h.ranks.LoadRanks();
    // NUL bytes are kept inside fields rather than ending them.
    EXPECT_EQ(
        h.ranks.table().ranks,
        (std::vector<RankEntry>{{std::string("Nul\0Name", 8), 20, "C", false, std::string("Hi\0", 3)}}));
}

TEST(RankDisplay, ConsoleLinesRoundTripAndList) {
    RanksHarness h;
    h.loadRanks(kRanks);
    h.ranks.ShowRankTable();
    // Each rank shows its five fields joined by bars with the safelist as True or False, then each
    // map entry as key=value.
    const std::vector<std::string> lines{"Chieftan|100|DC|True|All hail ^U",
                                         "Shaman|80|C|True|Welcome shaman ^U",
                                         "Grunt|40|C|False|Hi ^U",
                                         "Peon|20||False|Welcome",
                                         "Probation|10|C|False|",
                                         "Peon=Peon",
                                         "PeonProb=Probation",
                                         "Grunt=Grunt",
                                         "Shaman=Shaman",
                                         "Chieftan=Chieftan"};
    std::vector<Line> expected;
    for (const std::string& l : lines) expected.push_back({{l, LightGreen}});
    EXPECT_EQ(h.said(), expected);

    // A displayed rank line in braces is a rank line of the file again.
    std::string file;
    // The rank lines are the first five of `lines`; wrapped in braces they parse back into the
    // same table.
    for (size_t i = 0; i < h.ranks.table().ranks.size(); ++i) file += "{" + lines[i] + "}\r\n";
    EXPECT_EQ(readRanksFile(file).table, h.ranks.table());

    using Lines = std::vector<std::string>;
    // Four ranks per line followed by "[more]"; the last line ends with the total count.
    EXPECT_EQ(h.ranks.RankList(),
              (Lines{"Chieftan/100, Shaman/80, Grunt/40, Peon/20, [more]", "Probation/10 (5 ranks)"}));
    RankTable unnamed;
    // Empty names are left out of the list but counted: six ranks, four shown.
    for (const char* name : {"", "A", "B", "C", "D", ""})
        unnamed.ranks.push_back({name, static_cast<int16_t>(std::strlen(name)), "", false, ""});
    EXPECT_EQ(rankListText(unnamed), (Lines{"A/1, B/1, C/1, D/1, [more]", " (6 ranks)"}));
    // An empty table still gives the count line.
    EXPECT_EQ(rankListText(RankTable{}), Lines{" (0 ranks)"});
}

// --- ApplyRank, PromoteUser, DemoteUser ---

// A rank whose name begins with digits is still that rank when a user is moved into it.
TEST(Ranks, PromotingIntoARankNamedWithDigitsKeepsItsAccessAndFlags) {
    RanksHarness h;
    h.loadRanks("{1st Sergeant|90|C|False|}\r\n{2nd Class|20|C|False|}\r\n");
    h.loadUsers("\"Boss\",200,\"\",\"\"\r\n\"bob\",20,\"C\",\"2nd Class\"\r\n");
    // A move within the table answers with the "added to bot" text even for a user already known.
    EXPECT_EQ(h.ranks.PromoteUser("bob", "Boss", false),
              "[bob] added to bot with Access: 90, and Rank: 1st Sergeant");
    EXPECT_EQ(h.user("bob"), (UserEntry{"bob", 90, "C", "1st Sergeant"}));
}

// Boss 200, Op 80, Equal 80, safe 30 and Sixty 60; none has flags or a rank.
constexpr const char* kUsers =
    "\"Boss\",200,\"\",\"\"\r\n\"Op\",80,\"\",\"\"\r\n\"Equal\",80,\"\",\"\"\r\n\"safe\",30,\"\",\"\"\r\n"
    "\"Sixty\",60,\"\",\"\"\r\n";

TEST(ApplyRank, RequestsAndAnswers) {
    struct Case {
        const char* request;
        const char* speaker;
        bool bot;
        std::string answer;
        std::string target;
        std::optional<UserEntry> entry;  // the target afterwards
        bool safelisted;
    };
    // Requests read "name [access] [rank]". "bob 45" gets Grunt, the rank whose access 40 is the
    // highest not above 45; "bob 5" is below Probation's 10, so bob gets no rank or flags. A named
    // table rank supplies its own access and flags ("70abc shaman" gives 80), unknown ranks are
    // kept as written with a given access or 1, and a rank whose safelist field is True safelists
    // the user.
    const Case cases[] = {
        {"bob Grunt", "Boss", false, "[bob] added to bot with Access: 40, and Rank: Grunt", "bob",
         UserEntry{"bob", 40, "C", "Grunt"}, false},
        {"bob gRUNT ", "Boss", false, "[bob] added to bot with Access: 40, and Rank: Grunt", "bob",
         UserEntry{"bob", 40, "C", "Grunt"}, false},
        {"bob 45", "Boss", false, "[bob] added to bot with Access: 45, and Rank: Grunt", "bob",
         UserEntry{"bob", 45, "C", "Grunt"}, false},
        {"bob 5", "Boss", false, "[bob] added to bot with Access: 5", "bob", UserEntry{"bob", 5, "", ""},
         false},
        {"bob 70abc  shaman", "Boss", false,
         "[bob] added to bot with Access: 80, and Rank: Shaman(Safelisted)", "bob",
         UserEntry{"bob", 80, "C", "Shaman"}, true},
        {"bob 30 Clan  Leader", "Boss", false, "[bob] added to bot with Access: 30, and Rank: Clan Leader",
         "bob", UserEntry{"bob", 30, "", "Clan Leader"}, false},
        {"bob Newbie", "Boss", false, "[bob] added to bot with Access: 1, and Rank: Newbie", "bob",
         UserEntry{"bob", 1, "", "Newbie"}, false},
        {"safe Newbie", "Boss", false,
         "[safe] added to bot with Access: 30, and Rank: Newbie(Not Safelisted)", "safe",
         UserEntry{"safe", 30, "", "Newbie"}, false},
        {"safe 0", "Boss", false, "[safe] removed from bot.(Not Safelisted)", "safe", std::nullopt, false},
        {"bob 500", "Quarvel", true, "[bob] added to bot with Access: 500, and Rank: Chieftan(Safelisted)",
         "bob", UserEntry{"bob", 500, "DC", "Chieftan"}, true},
        // Nobody gives his own access or acts on his equals; the bot itself is not asked.
        {"bob 80", "Op", false, "You cannot set access higher than yours", "bob", std::nullopt, false},
        {"bob Shaman", "Op", false, "You cannot set access higher than yours", "bob", std::nullopt, false},
        {"Equal 10", "Op", false, "That user has higher access than you", "Equal",
         UserEntry{"Equal", 80, "", ""}, false},
        {"Equal Peon", "Op", false, "That user has higher access than you", "Equal",
         UserEntry{"Equal", 80, "", ""}, false},
        {"Op 79", "Op", false, "That user has higher access than you", "Op", UserEntry{"Op", 80, "", ""},
         false},
        {"Op Peon", "Quarvel", true, "[Op] added to bot with Access: 20, and Rank: Peon", "Op",
         UserEntry{"Op", 20, "", "Peon"}, false},
        // Silent and refused requests change nothing.
        {"bob", "Boss", false, " ", "bob", std::nullopt, false},
        {" bob 5", "Boss", false, " ", "bob", std::nullopt, false},
        {"", "Boss", false, " ", "bob", std::nullopt, false},
        {"bob 99999", "Quarvel", true, "Access must be a number from -32768 to 32767.", "bob", std::nullopt,
         false},
        {"bob 10 a\",\"evil\",999,\"\",\"", "Boss", false,
         "Names, flags and ranks cannot contain a double quote (\").", "bob", std::nullopt, false},
        {"bo\"b 10", "Boss", false, "Names, flags and ranks cannot contain a double quote (\").", "bo\"b",
         std::nullopt, false},
        // Nothing said again later may hold a line break.
        {"bob 10 x\r\n/ban Boss", "Boss", false, "The rank cannot contain line breaks or control characters.",
         "bob", std::nullopt, false},
        {"bob\x01 10", "Boss", false, "The name cannot contain line breaks or control characters.", "bob\x01",
         std::nullopt, false},
        // Below 70 a safelisted user's access and rank are out of reach.
        {"safe 5", "Sixty", false, "That user has higher access or is safelisted", "safe",
         UserEntry{"safe", 30, "", ""}, true},
        // The console and the bot name only ranks of the table: another would bring their own access.
        {"bob 1000 Grnt", "Quarvel", true, "User's current rank not found in list", "bob", std::nullopt,
         false},
        {"bob Grnt", "Quarvel", true, "User's current rank not found in list", "bob", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        RanksHarness h;
        h.loadRanks(kRanks);
        h.loadUsers(kUsers);
        h.safelist.names = {"safe"};
        const std::string before = h.dir.read("users.txt").value();
        // A speaker with access 80 cannot give 80 or act on a user at 80, himself included; the
        // bot speaker is not checked.
        EXPECT_EQ(h.ranks.ApplyRank(c.request, c.speaker, c.bot), c.answer);
        // Refused requests on a known user leave him as he was; on bob they leave no user.
        EXPECT_EQ(h.user(c.target), c.entry);
        EXPECT_EQ(h.safelist.IsOnSafelist(c.target), c.safelisted);
        // Every change is saved at once, without a console line.
        const bool changed = c.answer.front() == '[';
        const std::string file = h.dir.read("users.txt").value();
        EXPECT_EQ(file, changed ? writeUsersFile(h.db.table().entries()).bytes : before);
        EXPECT_TRUE(h.said().empty());
    }
}

TEST(PromoteDemote, MovesOneRankAndStopsAtTheEnds) {
    struct Case {
        const char* name;
        bool promote;
        const char* user;
        const char* speaker;
        std::string answer;
    };
    // Promotion moves one line up the table (towards Chieftan) and demotion one line down; the
    // stored rank is found without case ("grunt" becomes Shaman). A promotion into Shaman also
    // safelists, and Op at 80 cannot promote to Shaman's 80.
    const Case cases[] = {
        {"promote the first rank", true, "top", "Boss", "That user is at the highest rank already"},
        {"demote the last rank", false, "low", "Boss", "That user is at the lowest rank already"},
        {"promote from the second", true, "second", "Boss",
         "[second] added to bot with Access: 100, and Rank: Chieftan"},
        {"demote to the last", false, "fourth", "Boss",
         "[fourth] added to bot with Access: 10, and Rank: Probation"},
        {"rank stored in another case", true, "mid", "Boss",
         "[mid] added to bot with Access: 80, and Rank: Shaman(Safelisted)"},
        {"demote the first", false, "top", "Boss", "[top] added to bot with Access: 80, and Rank: Shaman"},
        {"promote past the speaker", true, "mid", "Op", "You cannot set access higher than yours"},
        {"no rank", true, "norank", "Boss", "That user has no rank."},
        {"not a user", false, "stranger", "Boss", "That user has no rank."},
        {"rank not in the table", true, "odd", "Boss", "User's current rank not found in list"},
        {"no name", true, "", "Boss", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RanksHarness h;
        h.loadRanks(kRanks);
        h.loadUsers(
            std::string(kUsers) +
            "\"top\",100,\"DC\",\"Chieftan\"\r\n\"second\",80,\"C\",\"Shaman\"\r\n"
            "\"mid\",40,\"C\",\"grunt\"\r\n\"fourth\",20,\"\",\"Peon\"\r\n\"low\",10,\"C\",\"Probation\"\r\n"
            "\"norank\",30,\"\",\"\"\r\n\"odd\",30,\"\",\"Raider\"\r\n");
        // Only top and second start safelisted; mid's answer shows that reaching Shaman adds him.
        h.safelist.names = {"top", "second"};
        const std::string answer = c.promote ? h.ranks.PromoteUser(c.user, c.speaker, false)
                                             : h.ranks.DemoteUser(c.user, c.speaker, false);
        EXPECT_EQ(answer, c.answer);
    }

    // Without ranks.txt no stored rank is found, but ApplyRank with an access still adds the user,
    // without a rank.
    RanksHarness h;  // without ranks.txt the rank system has no ranks
    h.dir.write("users.txt", "\"mid\",40,\"C\",\"Grunt\"\r\n");
    h.db.LoadUsers();
    h.ranks.LoadRanks();
    EXPECT_EQ(h.ranks.PromoteUser("mid", "Quarvel", true), "User's current rank not found in list");
    EXPECT_EQ(h.ranks.ApplyRank("bob 45", "Quarvel", true), "[bob] added to bot with Access: 45");
}

// --- clan auto-ranking ---

std::vector<ClanMember> members(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<ClanMember> out;
    for (const auto& [name, rank] : list) out.push_back({name, rank});
    return out;
}

struct ClanHarness : RanksHarness {
    // All three clan switches on; withRanks decides whether clan ranks follow ranks.txt or the
    // fixed levels.
    explicit ClanHarness(bool withRanks) {
        settings.AutoClanRank = true;
        settings.ClanRankChange = true;
        settings.DisClan = true;
        settings.RanksFile = withRanks;
        if (withRanks) loadRanks(kRanks);
    }
};

constexpr const char* kClanUsers =
    "\"raider\",50,\"C\",\"Raider\"\r\n"      // a Grunt on a rank of his own within the Grunt levels
    "\"grunt70\",70,\"C\",\"Grunt\"\r\n"      // a Grunt above the Grunt levels
    "\"manual\",10,\"\",\"Peon\"\r\n"         // no flag C: the owner's own entry
    "\"far@Azeroth\",5,\"C\",\"\"\r\n"        // another realm's user
    "\"gone\",20,\"C\",\"Peon\"\r\n"          // left the clan
    "\"gone@Azeroth\",20,\"C\",\"Peon\"\r\n"  //
    "\"handmade\",100,\"D\",\"\"\r\n"         //
    "\"peon1\",20,\"C\",\"Peon\"\r\n";        //

TEST(ClanAutoRank, MemberListWithoutTheRankSystem) {
    ClanHarness h(false);
    h.loadUsers(kClanUsers);
    // Without the table, clan ranks 0 to 4 map to fixed levels: Peon(Probation Period) 20, Peon
    // 20, Grunt 40, Shaman 80 and Chieftan 100.
    h.clan.syncMemberList(members({{"raider", 2},
                                   {"grunt70", 2},
                                   {"manual", 4},
                                   {"far@Azeroth", 3},
                                   {"newbie", 0},
                                   {"Chief", 4},
                                   {"PEON1", 1},
                                   {"stray", 7},
                                   {"quo\"te", 1}}));
    // grunt70 drops to 40; members without flag C or with a realm are left; names match without
    // case; clan rank 7 and a name with a quote add nobody; gone is removed as a C-flagged user
    // missing from the list, but gone@Azeroth and handmade stay.
    EXPECT_EQ(h.users(),
              "Chief 100 C Chieftan | far@Azeroth 5 C  | gone@Azeroth 20 C Peon | grunt70 40 C Grunt | "
              "handmade 100 D  | manual 10  Peon | newbie 20 C Peon(Probation Period) | peon1 20 C Peon | "
              "raider 50 C Raider");
    EXPECT_EQ(h.said(),
              (std::vector<Line>{{{">>[Clan] Updated grunt70 to Grunt Access", Cyan}},
                                 {{">>[Clan] Added (newbie) to Bot - Peon(7 days) Access", Cyan}},
                                 {{">>[Clan] Added (Chief) to Bot - Chieftan Access", Cyan}},
                                 {{">>[Clan] [gone] removed from Bot - No Longer In Clan", Cyan}}}));
    // Nothing is saved by the clan itself.
    EXPECT_EQ(h.dir.read("users.txt"), std::optional<std::string>(kClanUsers));
}

TEST(ClanAutoRank, FixedLevelsByRow) {
    struct Case {
        int clanRank;
        int16_t access;
        const char* rank;
        int16_t newAccess;  // the same as `access` when left alone
        const char* newRank;
        const char* label;
    };
    // Each case: clan row, stored access and rank, and the result. A member already on his row's
    // rank keeps higher access (Shaman 100, Chieftan 1000) or lower access for Peon rows (15), and
    // is moved otherwise: 21 drops to 20, 79 rises to 80, and "grunt" is not Grunt.
    const Case cases[] = {
        {0, 15, "Peon(Probation Period)", 15, "Peon(Probation Period)", nullptr},
        {0, 21, "Peon(Probation Period)", 20, "Peon(Probation Period)", "Peon(7 days)"},
        {0, 5, "Peon", 20, "Peon(Probation Period)", "Peon(7 days)"},
        {1, 20, "Peon", 20, "Peon", nullptr},
        {1, 25, "Peon", 20, "Peon", "Peon"},
        {2, 40, "Raider", 40, "Raider", nullptr},
        {2, 60, "Grunt", 60, "Grunt", nullptr},
        {2, 61, "Grunt", 40, "Grunt", "Grunt"},
        {2, 50, "grunt", 40, "Grunt", "Grunt"},  // rank texts compared exactly
        {3, 100, "Shaman", 100, "Shaman", nullptr},
        {3, 79, "Shaman", 80, "Shaman", "Shaman"},
        {4, 1000, "Chieftan", 1000, "Chieftan", nullptr},
        {4, 99, "Chieftan", 100, "Chieftan", "Chieftan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clanRank) + " " + std::to_string(c.access) + " " + c.rank);
        ClanHarness h(false);
        // Flags DC stay through every update; the console line uses the clan's spelling "Member".
        h.db.SetUser("member", c.access, "DC", c.rank);
        h.clan.SyncClanMember("Member", c.clanRank);
        EXPECT_EQ(h.user("member"), (UserEntry{"member", c.newAccess, "DC", c.newRank}));
        std::vector<Line> said;
        if (c.label)
            said.push_back({{">>[Clan] Updated Member to " + std::string(c.label) + " Access", Cyan}});
        EXPECT_EQ(h.said(), said);
    }
}

TEST(ClanAutoRank, SwitchesAndClanRankTexts) {
    ClanHarness h(false);
    h.settings.ClanRankChange = false;
    h.settings.DisClan = false;
    h.loadUsers(kClanUsers);
    // Without ClanRankChange, known members are left alone, but new ones are still added at their
    // row's level.
    h.clan.SyncClanMember("grunt70", "Grunt");  // left alone without ClanRankChange
    h.clan.SyncClanMember("newbie", "Shaman");  // but new members are added
    // Clan rank texts are matched exactly: "shaman" and "?Rank" add nobody.
    h.clan.SyncClanMember("other", "shaman");   // rank texts exactly as the clan sends them
    h.clan.SyncClanMember("other", "?Rank");
    EXPECT_EQ(h.user("grunt70"), (UserEntry{"grunt70", 70, "C", "Grunt"}));
    EXPECT_EQ(h.user("newbie"), (UserEntry{"newbie", 80, "C", "Shaman"}));
    EXPECT_EQ(h.user("other"), std::nullopt);
    h.clan.PruneClanMembers({});  // an empty list is never taken for "everybody left"
    EXPECT_TRUE(h.user("gone").has_value());
    // Pruning removes C-flagged users missing from the list (gone and newbie) and matches names
    // without case, so grunt70 stays.
    h.clan.PruneClanMembers({"GRUNT70"});
    EXPECT_FALSE(h.user("gone").has_value());
    EXPECT_FALSE(h.user("newbie").has_value());
    EXPECT_TRUE(h.user("grunt70").has_value());
    // DisClan off: the clan's changes are not printed.
    EXPECT_TRUE(h.said().empty());  // DisClan off

    h.settings.AutoClanRank = false;
    // AutoClanRank off: the member list neither adds late nor prunes grunt70.
    h.clan.syncMemberList(members({{"late", 1}}));
    EXPECT_FALSE(h.user("late").has_value());
    EXPECT_TRUE(h.user("grunt70").has_value());
}

TEST(ClanAutoRank, MemberListWithTheRankSystem) {
    ClanHarness h(true);
    h.loadUsers(kClanUsers);
    h.safelist.names = {"grunt70"};
    // With the table, each clan row takes the rank named by the map: newshaman gets Shaman 80 with
    // flag C and is safelisted, newpeon gets Peon with Peon's empty flags, and gone and peon1 are
    // pruned.
    h.clan.syncMemberList(
        members({{"raider", 2}, {"grunt70", 2}, {"newshaman", 3}, {"newpeon", 1}, {"manual", 4}}));
    EXPECT_EQ(h.users(),
              "far@Azeroth 5 C  | gone@Azeroth 20 C Peon | grunt70 70 C Grunt | handmade 100 D  | manual 10  "
              "Peon | "
              "newpeon 20  Peon | newshaman 80 C Shaman | raider 50 C Raider");
    EXPECT_EQ(h.said(),
              (std::vector<Line>{{{">>[Clan] Added (newshaman) to Bot - Shaman Rank[Shaman]", Cyan}},
                                 {{">>[Clan] Added (newpeon) to Bot - Peon Rank[Peon]", Cyan}},
                                 {{">>[Clan] [gone] removed from Bot - No Longer In Clan", Cyan}},
                                 {{">>[Clan] [peon1] removed from Bot - No Longer In Clan", Cyan}}}));
    // Members added through the rank system take their rank's safelisting and are saved at once.
    EXPECT_EQ(h.safelist.names, (std::set<std::string>{"grunt70", "newshaman"}));
    // Unlike the fixed levels, table ranks are written to users.txt at once.
    EXPECT_NE(h.dir.read("users.txt").value().find("\"newpeon\",20,\"\",\"Peon\""), std::string::npos);

    // The Peon rank's flags lack "C": its members are the owner's from now on.
    h.settings.ClanRankChange = true;
    // newpeon, listed at Chieftan's row, stays Peon because his flags lack C; newshaman, missing
    // from the list, is removed.
    h.clan.syncMemberList(members({{"newpeon", 4}, {"raider", 2}}));
    EXPECT_EQ(h.user("newpeon"), (UserEntry{"newpeon", 20, "", "Peon"}));
    EXPECT_FALSE(h.user("newshaman").has_value());
}

// The server's member list holds names, never requests: blanks and digits in a name are part of it.
TEST(ClanAutoRank, AMemberNameIsNeverReadAsWords) {
    ClanHarness h(true);
    h.loadUsers("\"Owner\",100,\"\",\"\"\r\n\"manual\",10,\"\",\"Peon\"\r\n");
    // Names are used whole: "Owner 0" becomes a user of its own beside Owner, and the name with a
    // line break adds nobody.
    h.clan.syncMemberList(
        members({{"Mallory 999", 2}, {"Owner 0", 2}, {"Eve\r\n/ban Owner", 2}, {"manual", 4}}));
    EXPECT_EQ(h.users(), "Mallory 999 40 C Grunt | Owner 0 40 C Grunt | Owner 100   | manual 10  Peon");
}

TEST(ClanAutoRank, TableRanksByRow) {
    // Probation 10, Peon 20, Grunt 40, Shaman 80, Chieftan 100.
    struct Case {
        int clanRank;
        int16_t access;
        const char* rank;
        std::optional<UserEntry> updated;  // nullopt: left alone
        const char* message;
    };
    // A member on his row's own rank is left alone. A rank outside the table is left when access
    // lies between the row's rank and the next one up: row 1 at 30 stays (20 ≤ 30 < 40), at 40 it
    // becomes Peon; row 4 at 150 stays, at 80 it becomes Chieftan. A table rank of another row is
    // always replaced, with that rank's flags.
    const Case cases[] = {
        {0, 10, "Probation", std::nullopt, nullptr},
        {0, 15, "Custom", std::nullopt, nullptr},
        {0, 15, "Peon", UserEntry{"member", 10, "C", "Probation"}, "Peon(7 days) Rank[Probation]"},
        {0, 20, "Custom", UserEntry{"member", 10, "C", "Probation"}, "Peon(7 days) Rank[Probation]"},
        {1, 20, "Peon", std::nullopt, nullptr},
        {1, 30, "Custom", std::nullopt, nullptr},
        {1, 30, "Grunt", UserEntry{"member", 20, "", "Peon"}, "Peon Rank[Peon]"},
        {1, 40, "Custom", UserEntry{"member", 20, "", "Peon"}, "Peon Rank[Peon]"},
        {2, 50, "Raider", std::nullopt, nullptr},
        {2, 40, "Grunt", std::nullopt, nullptr},
        {2, 50, "Peon", UserEntry{"member", 40, "C", "Grunt"}, "Grunt Rank[Grunt]"},
        {2, 80, "Shaman", UserEntry{"member", 40, "C", "Grunt"}, "Grunt Rank[Grunt]"},
        {3, 80, "Shaman", std::nullopt, nullptr},
        {3, 90, "Custom", std::nullopt, nullptr},
        {3, 90, "Grunt", UserEntry{"member", 80, "C", "Shaman"}, "Shaman Rank[Shaman]"},
        {3, 40, "Grunt", UserEntry{"member", 80, "C", "Shaman"}, "Shaman Rank[Shaman]"},
        {4, 150, "Boss", std::nullopt, nullptr},
        {4, 100, "Shaman", UserEntry{"member", 100, "DC", "Chieftan"}, "Chieftan Rank[Chieftan]"},
        {4, 80, "Custom", UserEntry{"member", 100, "DC", "Chieftan"}, "Chieftan Rank[Chieftan]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clanRank) + " " + std::to_string(c.access) + " " + c.rank);
        ClanHarness h(true);
        // Flag C marks the member as the clan's, so the sync may change him.
        h.db.SetUser("member", c.access, "C", c.rank);
        h.clan.SyncClanMember("member", c.clanRank);
        EXPECT_EQ(h.user("member"), c.updated.value_or(UserEntry{"member", c.access, "C", c.rank}));
        std::vector<Line> said;
        if (c.message) said.push_back({{">>[Clan] Updated member to " + std::string(c.message), Cyan}});
        EXPECT_EQ(h.said(), said);
    }
}

TEST(ClanAutoRank, ClanRanksWithoutATableRankAreNotManaged) {
    ClanHarness h(true);
    // Shaman maps to "Missing", which is not in the table, so the shaman keeps 90 and the Peon
    // row, with no map line, adds nobody; only the Grunt row is managed.
    h.loadRanks("{Grunt|40|C|False|}\r\n[Grunt]=Grunt\r\n[Shaman]=Missing\r\n");
    h.db.SetUser("shaman", 90, "C", "Shaman");
    h.clan.syncMemberList(members({{"shaman", 3}, {"peon", 1}, {"grunt", 2}}));
    EXPECT_EQ(h.users(), "grunt 40 C Grunt | shaman 90 C Shaman");

    // With no ranks at all no row is managed: the moved members keep their entries and peon is
    // still not added.
    h.loadRanks("");  // an empty file: no ranks at all
    h.clan.syncMemberList(members({{"shaman", 2}, {"grunt", 4}, {"peon", 1}}));
    EXPECT_EQ(h.users(), "grunt 40 C Grunt | shaman 90 C Shaman");
}

// --- rank greetings ---

TEST(RankGreetings, TheGreeterUsesTheUsersRank) {
    RanksHarness h;
    h.loadRanks(kRanks);
    h.loadUsers(
        "\"chief\",100,\"\",\"chieftan\"\r\n\"plain\",30,\"\",\"Raider\"\r\n\"norank\",30,\"\",\"\"\r\n"
        "\"zero\",0,\"\",\"Chieftan\"\r\n");
    IniFiles ini{h.folder};
    Settings settingsFile{h.settings, h.folder, ini, h.console, h.desktop};
    ChannelState channel;
    RecordingQueue queue;
    UserRankGreetings greetings{h.ranks};
    Greeter greeter{h.settings, settingsFile, h.chat, channel, h.clock, queue, greetings, "v1.9.0"};
    h.settings.GreetMsg = "Hello ^U";
    // chief gets his rank's greeting with ^U replaced by the name, matched without case; the other
    // three get the general GreetMsg.
    for (const char* name : {"chief", "plain", "norank", "zero"})
        greeter.GreetUser(name, 0, h.db.GetAccess(name));
    // The switch is read at greeting time: with it off, chief gets the general greeting though the
    // table is still loaded.
    h.settings.RanksFile = false;
    greeter.GreetUser("chief", 0, 100);
    EXPECT_EQ(queue.lines, (std::vector<QueuedLine>{{"All hail chief", 1},
                                                    {"Hello plain", 1},
                                                    {"Hello norank", 1},
                                                    {"Hello zero", 1},
                                                    {"Hello chief", 1}}));
}

}  // namespace
}  // namespace quarvel::test
