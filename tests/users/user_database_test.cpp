/*
 * Tests of the user database, from name lookups and moderation rules through edits, the slot table
 * and its answer strings to loading and saving users.txt and the module's save lifecycle. Each
 * test builds a UsersHarness, usually hands it a users.txt text through loadFile, then checks the
 * database's answers, the console lines from said(), the slot layout from placement() as
 * "slot:name" pairs counted from 1, and the bytes written back through file(). A record is a
 * quoted name, the access number, quoted flags and a quoted rank, ended by CRLF. A bare call to
 * said() before an action clears the lines an earlier step left.
 */
#include "users/user_database.h"

#include <gtest/gtest.h>

#include "users_harness.h"

namespace quarvel::test {
namespace {

using colors::Orange;
using colors::Silver;

// Lookups ignore case but not blanks or wildcards. The bot's own name answers 999 even though the
// file lists it at 10.
TEST(GetAccess, NamesMatchWholeAndWithoutRegardToCase) {
    UsersHarness h;
    h.loadFile(
        "\"Quarvel\",10,\"\",\"\"\r\n\"bob@Azeroth\",60,\"\",\"\"\r\n\"*bob\",70,\"\",\"\"\r\n"
        "\"Alice\",100,\"D\",\"Chieftan\"\r\n");
    const struct {
        const char* name;
        int access;
    } cases[] = {
        {"Quarvel", 999},     // the bot's own name, whatever the file says
        {"QUARVEL", 999},     //
        {"bob", 0},           // only "bob@Azeroth" is listed
        {"bob@azeroth", 60},  //
        {"Char*bob", 0},      // a star in a stored name is no wildcard
        {"*BOB", 70},         //
        {"alice", 100},       //
        {"Alice ", 0},        // no trimming: names match whole
        {"nobody", 0},        //
        {"", 0},              //
    };
    // SCOPED_TRACE tags any failure with the name being looked up, since every case shares one
    // EXPECT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.db.GetAccess(c.name), c.access);
    }
    // Flag and rank lookups also ignore case, and an unknown name gives empty strings rather than
    // failing.
    EXPECT_EQ(h.db.GetUserFlags("ALICE"), "D");
    EXPECT_EQ(h.db.GetUserRank("alice"), "Chieftan");
    EXPECT_EQ(h.db.GetUserFlags("nobody"), "");
    EXPECT_EQ(h.db.GetUserRank("nobody"), "");
}

// With the bot's name cleared, an empty name must not match it and pick up the bot's 999, so it
// stays at 0 and cannot moderate.
TEST(GetAccess, EmptyNameIsNotTheBotBeforeLogon) {
    UsersHarness h;
    h.chat.BotName.clear();
    EXPECT_EQ(h.db.GetAccess(""), 0);
    EXPECT_FALSE(h.db.CanModerate("", "someone"));
}

// The speaker's access must be strictly higher than the target's, so equal access fails both ways.
// A safelisted target also needs the speaker at 70 or more, whatever the target's own access.
// Leading commas are stripped from the target before lookup.
TEST(CanModerate, AccessOrderSafelistAndLeadingCommas) {
    UsersHarness h;
    h.loadFile(
        "\"Op70\",70,\"\",\"\"\r\n\"Op69\",69,\"\",\"\"\r\n\"Twin\",69,\"\",\"\"\r\n\"Safe\",10,\"\",\"\"\r\n"
        "\"bob\",80,\"\",\"\"\r\n");
    // "stranger" is safelisted but has no entry, which shows the safelist rule applies even at
    // access 0.
    h.safelist.names = {"safe", "stranger"};
    const struct {
        const char* speaker;
        const char* target;
        bool allowed;
    } cases[] = {
        {"Op69", "Twin", false},      // equal access is not enough, either way
        {"Twin", "Op69", false},      //
        {"Op70", "Op69", true},       //
        {"Op69", "Op70", false},      //
        {"Op70", "Safe", true},       // 70 and above may act on the safelisted
        {"Op69", "Safe", false},      // 69 may not, though Safe's access is lower
        {"Op69", "stranger", false},  // safelisted without an entry
        {"Op69", "other", true},      // not listed at all: access 0
        {"Op70", ",,bob", false},     // the leading commas go: this is bob, at 80
        {"bob", ",,Op70", true},      //
        {"quarvel", "bob", true},     // the bot itself may act on anyone
        {"Quarvel", ",Safe", true},   //
        {"Op70", "Quarvel", false},   // the bot's 999 outranks everyone listed
        {"nobody", "other", false},   // 0 against 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.speaker) + " -> " + c.target);
        EXPECT_EQ(h.db.CanModerate(c.speaker, c.target), c.allowed);
    }
}

// On an existing entry, access and flags are replaced and the stored spelling of the name is kept.
// A rank of "Default" or "" leaves the old rank, any other rank replaces it. A new user does take
// "Default" as its rank. An empty name is refused.
TEST(SetUser, UpdatesTheExistingEntryAndTakesDefaultOnlyForNewOnes) {
    UsersHarness h;
    h.loadFile("\"bob\",20,\"D\",\"Grunt\"\r\n");
    EXPECT_TRUE(h.db.SetUser("BOB", 50, "", "Default"));
    EXPECT_EQ(h.db.table().entries()[0], (UserEntry{"bob", 50, "", "Grunt"}));  // stored name kept
    EXPECT_TRUE(h.db.SetUser("bob", 51, "c", ""));
    EXPECT_EQ(h.db.table().entries()[0], (UserEntry{"bob", 51, "c", "Grunt"}));
    EXPECT_TRUE(h.db.SetUser("bob", 52, "c", "Shaman"));
    EXPECT_EQ(h.db.GetUserRank("bob"), "Shaman");
    EXPECT_TRUE(h.db.SetUser("ann", 50, "", "Default"));
    EXPECT_EQ(h.db.table().entries()[1], (UserEntry{"ann", 50, "", "Default"}));
    EXPECT_FALSE(h.db.SetUser("", 50, "", ""));
    // ann fills slot 2, after bob's slot 1; the refused empty name adds nothing.
    EXPECT_EQ(h.placement(), "1:bob 2:ann");
}

// The forged rank would close the quoted field and append a record named "evil" at 999, so every
// setter refuses any double quote. refuseField returns nullopt for text it accepts, and commas and
// single quotes pass. Neither the table nor the saved file changes.
TEST(SetUser, RefusesDoubleQuotesThatWouldForgeAnEntry) {
    UsersHarness h;
    h.loadFile("\"bob\",20,\"\",\"Grunt\"\r\n");
    const std::string forged = "a\",\"evil\",999,\"\",\"";
    EXPECT_FALSE(h.db.SetUser("bob", 20, "", forged));
    EXPECT_FALSE(h.db.SetUser("b\"ob", 20, "", ""));
    EXPECT_FALSE(h.db.SetUser("bob", 100, "D\"", ""));
    const std::string refusal = "Names, flags and ranks cannot contain a double quote (\").";
    EXPECT_EQ(h.db.SetUserRank("bob", forged), refusal);
    EXPECT_EQ(h.db.SetUserFlags("bob", "\""), refusal);
    EXPECT_EQ(UserDatabase::refuseField(forged), refusal);
    EXPECT_EQ(UserDatabase::refuseField("Grunt, \'x\'"), std::nullopt);
    EXPECT_EQ(h.db.table().entries()[0], (UserEntry{"bob", 20, "", "Grunt"}));
    ASSERT_TRUE(h.db.SaveUsers(true));
    EXPECT_EQ(h.file(), "\"bob\",20,\"\",\"Grunt\"\r\n");
}

// Removal leaves a blank slot in place, and removed names are no longer found. New users fill the
// lowest blank slot first: d goes to 1, e to 2, and f to 4 after c at 3. The save follows slot
// order and skips blanks.
TEST(UserTable, BlankSlotsStayAndAreReusedFirst) {
    UsersHarness h;
    h.loadFile("\"a\",1,\"\",\"\"\r\n\"b\",2,\"\",\"\"\r\n\"c\",3,\"\",\"\"\r\n");
    EXPECT_EQ(h.db.RemoveUser("B"), "User [B] removed");
    EXPECT_EQ(h.db.GetAccess("b"), 0);
    EXPECT_EQ(h.db.RemoveUser("b"), "User [b] not found");
    // Editing the rank of a missing user reports it rather than creating an entry.
    EXPECT_EQ(h.db.SetUserRank("b", "x"), "User [b] not found");  // never adds
    EXPECT_EQ(h.placement(), "1:a 3:c");
    h.db.RemoveUser("a");
    EXPECT_TRUE(h.db.SetUser("d", 4, "", ""));
    EXPECT_TRUE(h.db.SetUser("e", 5, "", ""));
    EXPECT_TRUE(h.db.SetUser("f", 6, "", ""));
    EXPECT_EQ(h.placement(), "1:d 2:e 3:c 4:f");
    EXPECT_TRUE(h.db.SetUser("B", 7, "", ""));  // a removed name comes back as a new user
    EXPECT_EQ(h.db.GetAccess("b"), 7);
    ASSERT_TRUE(h.db.SaveUsers(true));
    EXPECT_EQ(h.file(),
              "\"d\",4,\"\",\"\"\r\n\"e\",5,\"\",\"\"\r\n\"c\",3,\"\",\"\"\r\n\"f\",6,\"\",\"\"\r\n"
              "\"B\",7,\"\",\"\"\r\n");
}

// A table has 20 slots and grows by two only when a user arrives with none free. So 21 users need
// 22 slots and 23 need 24.
TEST(UserTable, StartsWithTwentySlotsAndGrowsByTwo) {
    UserTable t;
    EXPECT_EQ(t.entries().size(), 20u);
    const struct {
        int users;
        size_t slots;
    } steps[] = {{20, 20}, {21, 22}, {22, 22}, {23, 24}};
    int added = 0;
    for (const auto& s : steps) {
        while (added < s.users) t.set("user" + std::to_string(++added), 1, "", "");
        EXPECT_EQ(t.entries().size(), s.slots) << s.users << " users";
    }
    // Removing user5 frees index 4, which "late" takes without growing the table. reset then
    // returns to 20 empty slots.
    t.remove("user5");
    t.set("late", 1, "", "");
    EXPECT_EQ(t.entries()[4].Name, "late");
    EXPECT_EQ(t.entries().size(), 24u);
    t.reset();
    EXPECT_EQ(t.entries().size(), 20u);
    EXPECT_EQ(t.find("late"), nullptr);
}

// The braced list is evaluated in order, so each describe sees the edits made above it. Flags
// print before "|", an empty rank shows as None, and flags are stored upper case ("dc" becomes
// "DC"). A missing user gets the "not found" answer.
TEST(Answers, RankFlagsAndDescription) {
    UsersHarness h;
    h.loadFile("\"Bob\",100,\"D\",\"Chieftan\"\r\n\"ann\",100,\"\",\"\"\r\n");
    const struct {
        std::string answer;
        std::string expected;
    } cases[] = {
        {h.db.DescribeUser("bob"), "[Bob] Access: 100 D| Rank: Chieftan"},
        {h.db.DescribeUser("ANN"), "[ann] Access: 100 | Rank: None"},
        {h.db.DescribeUser("Zed"), "[Zed] was not found."},
        {h.db.SetUserRank("BOB", "Shaman"), "User [BOB] changed from: Chieftan to: Shaman"},
        {h.db.SetUserFlags("ann", "dc"), "User [ann] changed from:  to: DC"},
        {h.db.SetUserFlags("Zed", "d"), "User [Zed] not found"},
        {h.db.DescribeUser("ann"), "[ann] Access: 100 DC| Rank: None"},
        {h.db.SetUserRank("ann", ""), "User [ann] changed from:  to: "},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected);
    // The rank set through "BOB" is still there when bob is looked up.
    EXPECT_EQ(h.db.GetUserRank("bob"), "Shaman");
}

// Ann is removed, so "A*" matches nothing and is echoed lower case. Patterns use * and ?, and
// brackets are matched literally. One match gives a "Found:" line; several give one line each plus
// a count line.
TEST(Answers, FindUsers) {
    UsersHarness h;
    h.loadFile("\"Bob\",100,\"D\",\"Chieftan\"\r\n\"bobby[x]\",20,\"\",\"\"\r\n\"Ann\",5,\"\",\"\"\r\n");
    h.db.RemoveUser("Ann");
    const struct {
        const char* pattern;
        std::vector<std::string> answer;
    } cases[] = {
        {"A*", {"[a*] has no matching usernames."}},
        {"BOB", {"Found: [Bob] {100 D} | Rank: Chieftan"}},
        {"*[X]", {"Found: [bobby[x]] {20 } | Rank: None"}},  // brackets are literal
        {"b?b*", {"[Bob] {100 D} | Rank: Chieftan", "[bobby[x]] {20 } | Rank: None", "[2] users found"}},
    };
    for (const auto& c : cases) EXPECT_EQ(h.db.FindUsers(c.pattern), c.answer) << c.pattern;
}

// The count line starts with "Users: ". Up to five users share the first line; past five, the
// first line ends with ", " and the rest go on the "Users: " line before the count.
TEST(Answers, ListUsersBreaksAfterEveryFifth) {
    UsersHarness h;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(h.db.ListUsers(), Lines{"(0 users)"});
    for (const char* n : {"a", "b", "c", "d", "e"}) h.db.SetUser(n, 1, "", "");
    EXPECT_EQ(h.db.ListUsers(), (Lines{"a {1}, b {1}, c {1}, d {1}, e {1}", "Users: (5 users)"}));
    for (const char* n : {"f", "g", "h"}) h.db.SetUser(n, 2, "", "");
    // h's slot stays blank at the end and is neither listed nor counted.
    h.db.RemoveUser("h");  // blank slots after the last user change nothing
    EXPECT_EQ(h.db.ListUsers(),
              (Lines{"a {1}, b {1}, c {1}, d {1}, e {1}, ", "Users: f {2}, g {2}(7 users)"}));
}

// Commas inside quotes, a CRLF inside a name, padded ranks and the int16 limits 32767 and -32768
// all survive a load and save byte for byte.
TEST(LoadUsers, RoundTripKeepsOrderAndBytes) {
    UsersHarness h;
    const std::string file =
        "\"Bob\",100,\"D\",\"Chieftan\"\r\n\"x, y\",-5,\"\",\"\"\r\n\"two\r\nlines\",32767,\"C\",\" pad "
        "\"\r\n"
        "\"ann\",-32768,\"\",\"Default\"\r\n";
    h.loadFile(file);
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file loaded (4 users)", Silver}}}));
    EXPECT_EQ(h.db.GetAccess("TWO\r\nLINES"), 32767);
    ASSERT_TRUE(h.db.SaveUsers());
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file saved (4 users)", Silver}}}));
    EXPECT_EQ(h.file(), file);
    // A reload rebuilds the table from the file, giving the same layout.
    h.db.LoadUsers();  // a reload starts from the file again
    EXPECT_EQ(h.placement(), "1:Bob 2:x, y 3:two\r\nlines 4:ann");
}

// Every record read is counted, even the repeated name and the empty one. The later "BOB" updates
// bob's slot: access 60, flags cleared, and Grunt kept because the rank is "Default". The empty
// name is not stored.
TEST(LoadUsers, DuplicateNamesBecomeOneEntryAndCountTwice) {
    UsersHarness h;
    h.loadFile(
        "\"bob\",10,\"D\",\"Grunt\"\r\n\"ann\",5,\"\",\"\"\r\n\"BOB\",60,\"\",\"Default\"\r\n"
        "\"\",70,\"\",\"\"\r\n");
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file loaded (4 users)", Silver}}}));
    EXPECT_EQ(h.placement(), "1:bob 2:ann");
    EXPECT_EQ(h.db.table().entries()[0], (UserEntry{"bob", 60, "", "Grunt"}));
}

// Each failure reports in orange with its error number, and the records read before the bad one
// stay loaded. The stale user set beforehand is gone because a load starts from blank slots. A
// non-number gives #13, 40000 is beyond int16 and gives #6, and a cut record or an unclosed quote
// gives #62.
TEST(LoadUsers, FailuresKeepTheRecordsBeforeThem) {
    const struct {
        const char* situation;
        std::optional<std::string> file;
        const char* message;
        const char* placement;
    } cases[] = {
        {"no file", std::nullopt, "Invalid users file: File not found #53", ""},
        {"access not a number", "\"a\",1,\"\",\"\"\r\n\"b\",x,\"\",\"\"\r\n\"c\",3,\"\",\"\"\r\n",
         "Invalid users file: Type mismatch #13", "1:a"},
        {"access out of range", "\"a\",1,\"\",\"\"\r\n\"b\",40000,\"\",\"\"\r\n",
         "Invalid users file: Overflow #6", "1:a"},
        {"record cut short", "\"a\",1,\"\",\"\"\r\n\"b\",2,\"\"\r\n",
         "Invalid users file: Input past end of file #62", "1:a"},
        {"unclosed quote", "\"a\",1,\"\",\"\"\r\n\"b,2,\"\",\"\"\r\n",
         "Invalid users file: Input past end of file #62", "1:a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        UsersHarness h;
        h.db.SetUser("stale", 100, "", "");  // a load starts from blank slots
        if (c.file) h.dir.write("users.txt", *c.file);
        h.db.LoadUsers();
        EXPECT_EQ(h.said(), (std::vector<Line>{{{c.message, Orange}}}));
        EXPECT_EQ(h.placement(), c.placement);
    }
}

// A folder where users.txt should be fails with #75, and the database then refuses to rewrite that
// path unless asked.
TEST(LoadUsers, UsersFileThatIsAFolder) {
    UsersHarness h;
    std::filesystem::create_directory(h.dir.path() / "users.txt");
    h.db.LoadUsers();
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Invalid users file: Path/File access error #75", Orange}}}));
    EXPECT_FALSE(h.db.mayRewriteUnasked());
}

// The failed save prints only the error line, keeps the table, and leaves no users.txt.tmp behind.
TEST(SaveUsers, FailedWriteIsOneErrorLineAndNoSuccess) {
    UsersHarness h;
    h.loadFile("\"a\",1,\"\",\"\"\r\n");
    h.said();
    std::filesystem::remove(h.dir.path() / "users.txt");
    std::filesystem::create_directory(h.dir.path() / "users.txt");  // nothing can be renamed over it
    EXPECT_FALSE(h.db.SaveUsers());
    EXPECT_EQ(h.said(),
              (std::vector<Line>{{{"Error saving users.txt: Path/File access error #75", Orange}}}));
    EXPECT_EQ(h.db.GetAccess("a"), 1);
    EXPECT_FALSE(h.dir.exists("users.txt.tmp"));
}

// The lifecycle: which saves write users.txt, and when a file that did not load whole is left alone.
struct SaveCase {
    // Label used for SCOPED_TRACE.
    const char* situation;
    SaveMode mode;
    // Whether users.txt should hold bob's record afterwards, or not exist at all.
    bool writes;
    // The console lines the save should print; empty means a silent save.
    std::vector<Line> said;
};

// An autosave turn for file f, switched on unless `on` says otherwise.
SaveMode autosaveOf(StoredFile f, bool on = true) { return SaveMode::autosave(f, on); }

// Only the explicit save prints a line. Exit save and the users' autosave turn write quietly.
// Another file's turn or a disabled autosave writes nothing.
TEST(UsersModule, SavesOnItsTurnAndQuietlyUnlessExplicit) {
    const SaveCase cases[] = {
        {"explicit", SaveMode::explicitSave(), true, {{{"Users file saved (1 users)", Silver}}}},
        {"exit", SaveMode::exitSave(), true, {}},
        {"autosave, users' turn", autosaveOf(StoredFile::Users), true, {}},
        {"autosave, another file's turn", autosaveOf(StoredFile::Safelist), false, {}},
        {"autosave switched off", autosaveOf(StoredFile::Users, false), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        UsersHarness h;
        h.module.load();
        h.db.SetUser("bob", 50, "", "");
        // Clears the load's message so only the save's lines are compared.
        h.said();
        h.module.save(c.mode);
        EXPECT_EQ(h.file(), c.writes ? "\"bob\",50,\"\",\"\"\r\n" : "<none>");
        EXPECT_EQ(h.said(), c.said);
    }
}

// After a load stopped at "oops", autosave and exit save leave the broken file as it is and make
// no backup. An explicit save copies it to users.txt.bak, then writes only what loaded plus later
// edits, so c is lost.
TEST(UsersModule, BrokenFileIsKeptUntilTheOwnerSaves) {
    UsersHarness h;
    const std::string broken = "\"a\",1,\"\",\"\"\r\n\"b\",oops,\"\",\"\"\r\n\"c\",3,\"\",\"\"\r\n";
    h.dir.write("users.txt", broken);
    h.module.load();
    h.db.SetUser("d", 4, "", "");
    h.module.save(autosaveOf(StoredFile::Users));
    h.module.save(SaveMode::exitSave());
    EXPECT_EQ(h.file(), broken);
    EXPECT_FALSE(h.dir.exists("users.txt.bak"));

    h.said();
    h.module.save(SaveMode::explicitSave());
    EXPECT_EQ(h.dir.read("users.txt.bak"), broken);
    EXPECT_EQ(h.file(), "\"a\",1,\"\",\"\"\r\n\"d\",4,\"\",\"\"\r\n");
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Users file saved (2 users)", Silver}}}));

    // The file now holds the table, so the cycle saves it again and the backup stays as it was.
    h.db.SetUser("e", 5, "", "");
    h.module.save(autosaveOf(StoredFile::Users));
    EXPECT_EQ(h.file(), "\"a\",1,\"\",\"\"\r\n\"d\",4,\"\",\"\"\r\n\"e\",5,\"\",\"\"\r\n");
    EXPECT_EQ(h.dir.read("users.txt.bak"), broken);
}

// Calling SaveUsers directly after a load that stopped partway also keeps the broken file as
// users.txt.bak before replacing it.
TEST(UsersModule, CommandSaveAfterABrokenLoadAlsoKeepsABackup) {
    UsersHarness h;
    h.loadFile("\"a\",1,\"\",\"\"\r\n\"b\"");
    EXPECT_TRUE(h.db.SaveUsers(/*quiet=*/true));
    EXPECT_EQ(h.dir.read("users.txt.bak"), "\"a\",1,\"\",\"\"\r\n\"b\"");
    EXPECT_EQ(h.file(), "\"a\",1,\"\",\"\"\r\n");
}

// An exit save before any load writes nothing. A load that found no file allows saving.
TEST(UsersModule, NothingToLoseWithoutAFile) {
    UsersHarness h;
    h.module.save(SaveMode::exitSave());  // never loaded: the file must not be replaced by an empty table
    EXPECT_EQ(h.file(), "<none>");

    h.module.load();  // no file: saving loses nothing
    h.db.SetUser("bob", 50, "", "");
    h.module.save(SaveMode::exitSave());
    EXPECT_EQ(h.file(), "\"bob\",50,\"\",\"\"\r\n");

    // A file that appears after a load found none survives the autosave unchanged, even though the
    // table is empty.
    UsersHarness late;
    late.module.load();
    late.dir.write("users.txt", "\"owner\",100,\"\",\"\"\r\n");  // put in place after the load
    late.module.save(autosaveOf(StoredFile::Users));
    EXPECT_EQ(late.file(), "\"owner\",100,\"\",\"\"\r\n");
}

// The module's UserAccess view gives the same answers as the database. NoSafelistYet reports no
// one as safelisted.
TEST(UsersModule, ReadsThroughTheNarrowInterface) {
    UsersHarness h;
    h.loadFile("\"bob\",50,\"D\",\"Grunt\"\r\n");
    const UserAccess& access = h.module.access();
    EXPECT_EQ(access.GetAccess("Bob"), 50);
    EXPECT_EQ(access.GetUserFlags("bob"), "D");
    EXPECT_EQ(access.GetUserRank("bob"), "Grunt");
    EXPECT_TRUE(access.CanModerate("bob", "nobody"));
    EXPECT_FALSE(NoSafelistYet{}.IsOnSafelist("bob"));
}

}  // namespace
}  // namespace quarvel::test
