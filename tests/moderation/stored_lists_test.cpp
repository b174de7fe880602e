/*
 * Tests the stored ban, tag-ban, safe and auto-ban lists against real files in a temporary folder,
 * reading results through the list accessors and the console lines. Each test builds a
 * ListsHarness, writes banlist.txt, tagbans.txt and safelist.txt, loads them, then calls the
 * lookup, add, remove, text and save methods and checks the positions, files and console output.
 * LoadShitlist and SaveShitlist also handle tagbans.txt, so their console lines come in pairs.
 * Lists keep empty positions, shown as empty strings in the expected vectors; the auto-ban list is
 * only ever touched in memory.
 */
#include "moderation/stored_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../core/console_harness.h"
#include "fakes/bytes.h"

namespace quarvel::test {
namespace {

using colors::Orange;
using colors::Silver;
using Positions = std::vector<std::string>;
using Lines = std::vector<Line>;
using namespace std::string_literals;

// The lists object writes to the harness console and works in the harness's temporary folder, so
// each test starts with no files and no loaded entries.
struct ListsHarness : ConsoleHarness {
    StoredLists lists{console, folder};

    // The console lines written since the last call.
    Lines said() {
        Lines lines;
        // Empty lines are dropped and the view is cleared, so each call returns only what the
        // steps since the previous call wrote.
        for (Line& l : view.linesWithoutStamps())
            if (!l.empty()) lines.push_back(std::move(l));
        view.lines.clear();
        return lines;
    }
    std::string file(std::string_view name) const { return dir.read(name).value_or("<none>"); }
    // A directory under the file's name makes both reading and replacing that file fail, which is
    // how the tests produce the "#75 Path/File access error" lines.
    void folderInPlaceOf(std::string_view name) const {
        std::filesystem::remove(dir.path() / name);
        std::filesystem::create_directory(dir.path() / name);
    }
    // LoadShitlist also reads tagbans.txt, so these two calls load all three files; the final
    // said() drops their console lines so a test sees only what follows.
    void loadAll(std::string_view banlist, std::string_view tagbans, std::string_view safelist) {
        dir.write("banlist.txt", banlist);
        dir.write("tagbans.txt", tagbans);
        dir.write("safelist.txt", safelist);
        lists.LoadShitlist();
        lists.LoadSafelist();
        said();
    }
};

TEST(LoadLists, LowerCasedSortedWithOneSparePosition) {
    ListsHarness h;
    // CR LF and bare LF line ends; blanks inside and around a line stay; Windows-1252 capitals lower too.
    h.loadAll("Bob\r\n\r\nal\r\n", "[Clan]*\n\nZed\r\n", " Zoe \nA\xC4gir\r\n\r\n");
    // Blank lines are skipped and one empty spare position is added; the shitlist and safelist are
    // sorted, so the spare comes first, e.g. "Bob","al" become {"", "al", "bob"}.
    EXPECT_EQ(h.lists.shitlist(), (Positions{"", "al", "bob"}));
    // Tag bans are not sorted: they keep file order and the spare position goes at the end.
    EXPECT_EQ(h.lists.tagbans(), (Positions{"[clan]*", "zed", ""}));
    EXPECT_EQ(h.lists.safelist(), (Positions{"", " zoe ", "a\xE4gir"}));

    h.dir.write("banlist.txt", "");
    h.lists.LoadShitlist();
    EXPECT_EQ(h.lists.shitlist(), (Positions{""}));
    // Reloading the shitlist reloads the tagbans too, hence the second line for the unchanged
    // tagbans.txt.
    EXPECT_EQ(h.said(), (Lines{{{"Shitlist file loaded(0 users)", Silver}},
                               {{"Tagban file loaded (2 tags)", Silver}}}));
}

TEST(LoadLists, ConsoleLinesOfEachList) {
    const struct {
        const char* situation;
        std::function<void(ListsHarness&)> prepare;
        void (StoredLists::*load)();
        Lines said;
    } cases[] = {
        {"shitlist, then the tagbans",
         [](ListsHarness& h) {
             // Only files named by a case are written, so every other file is missing for that
             // load.
             h.dir.write("banlist.txt", "a\r\nb\r\n");
             h.dir.write("tagbans.txt", "x\r\n");
         },
         &StoredLists::LoadShitlist,
         {{{"Shitlist file loaded(2 users)", Silver}}, {{"Tagban file loaded (1 tags)", Silver}}}},
        {"safelist",
         [](ListsHarness& h) { h.dir.write("safelist.txt", "a\r\nb\r\nc\r\n"); },
         &StoredLists::LoadSafelist,
         {{{"SafeList file loaded (3 users)", Silver}}}},
        {"banlist.txt missing: no tagbans load",
         [](ListsHarness& h) { h.dir.write("tagbans.txt", "x\r\n"); },
         &StoredLists::LoadShitlist,
         {{{"Invalid shitlist file: #53 File not found", Orange}}}},
        {"banlist.txt a folder",
         [](ListsHarness& h) { h.folderInPlaceOf("banlist.txt"); },
         &StoredLists::LoadShitlist,
         {{{"Invalid shitlist file: #75 Path/File access error", Orange}}}},
        {"safelist.txt missing",
         [](ListsHarness&) {},
         &StoredLists::LoadSafelist,
         {{{"Invalid Safelist file: #53 File not found", Orange}}}},
        {"tagbans.txt missing after a good banlist",
         [](ListsHarness& h) { h.dir.write("banlist.txt", "a"); },
         &StoredLists::LoadShitlist,
         {{{"Shitlist file loaded(1 users)", Silver}},
          {{"Invalid Tagban file: #53 File not found", Orange}}}},
        {"tagbans.txt a folder",
         [](ListsHarness& h) { h.folderInPlaceOf("tagbans.txt"); },
         &StoredLists::LoadTagbans,
         {{{"Invalid Tagban file: #75 Path/File access error", Orange}}}},
    };
    // A fresh harness for each case keeps one case's files and console lines out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        ListsHarness h;
        c.prepare(h);
        (h.lists.*c.load)();
        EXPECT_EQ(h.said(), c.said);
    }
}

TEST(LoadLists, ReloadReplacesAndAnUnreadableBanlistKeepsTheTagbans) {
    ListsHarness h;
    h.loadAll("a\r\nb\r\n", "x\r\n", "s\r\n");
    h.dir.write("banlist.txt", "c\r\n");
    h.dir.write("tagbans.txt", "y\r\n");
    h.lists.LoadShitlist();
    EXPECT_EQ(h.lists.shitlist(), (Positions{"", "c"}));
    EXPECT_EQ(h.lists.tagbans(), (Positions{"y", ""}));

    h.folderInPlaceOf("banlist.txt");
    h.dir.write("tagbans.txt", "z\r\n");
    h.lists.LoadShitlist();
    // A banlist that cannot be read empties the shitlist down to its spare position, but the
    // tagbans load is skipped, so the earlier tag bans still match.
    EXPECT_EQ(h.lists.shitlist(), (Positions{""}));
    EXPECT_FALSE(h.lists.IsOnShitlist("c"));
    EXPECT_EQ(h.lists.tagbans(), (Positions{"y", ""}));
    EXPECT_EQ(h.lists.matchingTagban("Y"), "y");

    std::filesystem::remove(h.dir.path() / "safelist.txt");
    h.lists.LoadSafelist();
    EXPECT_FALSE(h.lists.IsOnSafelist("s"));
}

TEST(LoadLists, HostileFilesLoadWithoutHarm) {
    ListsHarness h;
    const std::string longLine(1 << 20, 'N');
    // Bare CR splits lines as CR LF does, so "x\ry\r\r\n" gives "x" and "y" and no blank entry;
    // embedded NUL and high bytes stay in the names, giving 6 users.
    h.dir.write("banlist.txt", "a\0b\r\n\xFF\r\nx\ry\r\r\n\x01\x02\r\n"s + longLine + "\r\n");
    h.lists.LoadShitlist();
    EXPECT_EQ(h.said().front(), (Line{{"Shitlist file loaded(6 users)", Silver}}));
    for (const std::string& name : {"A\0B"s, "\xFF"s, "x"s, "y"s, "\x01\x02"s, longLine})
        EXPECT_TRUE(h.lists.IsOnShitlist(name)) << printableBytes(name.substr(0, 8));
    // After the split, "x\ry" as a whole is not an entry.
    EXPECT_FALSE(h.lists.IsOnShitlist("x\ry"));

    std::string many;
    // The names are written in descending order so the test shows that loading sorts 100000
    // entries and lookups still find the first, middle and last.
    for (int i = 99999; i >= 0; --i) many += "User" + std::to_string(i) + "\r\n";
    h.dir.write("safelist.txt", many);
    h.lists.LoadSafelist();
    EXPECT_EQ(h.said(), (Lines{{{"SafeList file loaded (100000 users)", Silver}}}));
    EXPECT_TRUE(std::is_sorted(h.lists.safelist().begin(), h.lists.safelist().end()));
    for (const char* name : {"user0", "USER50000", "user99999"})
        EXPECT_TRUE(h.lists.IsOnSafelist(name)) << name;
    EXPECT_FALSE(h.lists.IsOnSafelist("user100000"));
}

TEST(Lookups, ExactLowerCasedNamesWithoutWildcards) {
    ListsHarness h;
    // Only the safelist gets entries; the shitlist holds just its empty spare, which the loop
    // shows matches nothing, not even an empty name.
    h.loadAll("", "", "bob\r\nbob*\r\n[xyz]al\r\n\xC4gir\r\n");
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"BOB", true},     {"bob", true},  {"bob*", true},     // a listed star is a plain character
        {"bobby", false},  {"bo", false},  {"bob ", false},    //
        {"[XYZ]al", true}, {"xal", false}, {"\xE4GIR", true},  // Windows-1252 capitals lower by byte
        {"", false},                                           //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.lists.IsOnSafelist(c.name), c.listed);
        EXPECT_FALSE(h.lists.IsOnShitlist(c.name));  // an empty list never matches
    }
}

TEST(Lookups, RemovalFromTheMiddleKeepsEveryOtherEntryFindable) {
    ListsHarness h;
    h.loadAll("", "", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\n");
    // The reply echoes the name as given; removal compares case-insensitively and leaves an empty
    // position instead of shrinking the list.
    EXPECT_EQ(h.lists.RemoveFromSafelist("E"), "User [E] removed");
    EXPECT_EQ(h.lists.RemoveFromSafelist("e"), "User [e] not found");
    EXPECT_EQ(h.lists.RemoveFromSafelist(""), "User [] not found");
    // Nine entries plus the spare made ten positions; after removing "e" both empty positions sort
    // to the front and the other names keep sorted order.
    EXPECT_EQ(h.lists.safelist(), (Positions{"", "", "a", "b", "c", "d", "f", "g", "h", "i"}));
    for (const char* name : {"a", "b", "c", "d", "f", "g", "h", "i"})
        EXPECT_TRUE(h.lists.IsOnSafelist(name)) << name;
    EXPECT_FALSE(h.lists.IsOnSafelist("e"));

    // The emptied positions are taken again before the list grows.
    h.lists.AddToSafelist("E");
    // Both added names go into the two empty positions, so the list stays at ten positions and is
    // sorted again.
    h.lists.AddToSafelist("Aa");
    EXPECT_EQ(h.lists.safelist(), (Positions{"a", "aa", "b", "c", "d", "e", "f", "g", "h", "i"}));
}

TEST(AddToLists, FirstEmptyPositionElseGrowByTwoAndSort) {
    ListsHarness h;
    h.loadAll("Mid\r\n", "", "");
    // "Mid" loaded as {"", "mid"}; "Zed" fills the empty position and the list is sorted.
    h.lists.AddToShitlist("Zed");  // takes the spare position
    EXPECT_EQ(h.lists.shitlist(), (Positions{"mid", "zed"}));
    h.lists.AddToShitlist("[Clan]Al");  // '[' sorts before the letters
    // With no empty position, the list grows by two; one takes "[clan]al" and the other stays
    // empty, and sorting brings it to the front.
    EXPECT_EQ(h.lists.shitlist(), (Positions{"", "[clan]al", "mid", "zed"}));
    h.lists.AddToShitlist("\xC4gir");  // byte value: after every ASCII letter
    // Comparison is by unsigned byte, so 0xE4 sorts after every ASCII letter.
    EXPECT_EQ(h.lists.shitlist(), (Positions{"[clan]al", "mid", "zed", "\xE4gir"}));
    // A name already listed in any case, an empty name and names holding CR or LF are not added,
    // so the list is unchanged.
    for (const char* ignored : {"MID", "", "a\r\nb", "c\n"}) h.lists.AddToShitlist(ignored);
    EXPECT_EQ(h.lists.shitlist(), (Positions{"[clan]al", "mid", "zed", "\xE4gir"}));
    EXPECT_TRUE(h.lists.IsOnShitlist("[CLAN]al"));

    ListsHarness fresh;  // before any load: one empty position
    fresh.lists.AddToSafelist("b");
    fresh.lists.AddToSafelist("a");
    // The unloaded list starts as one empty position: "b" fills it, then "a" grows the list by
    // two, giving {"", "a", "b"}.
    EXPECT_EQ(fresh.lists.safelist(), (Positions{"", "a", "b"}));
}

TEST(Tagbans, FileOrderFirstMatchAndNoDuplicateTest) {
    ListsHarness h;
    // Tag bans match case-insensitively with "*" and "?" as wildcards; each text is matched
    // against entries in file order and the first match is returned.
    h.loadAll("", "[XYZ]*\r\nb?b\r\n*bob\r\n", "");
    const struct {
        const char* text;
        std::optional<std::string> tagban;
    } cases[] = {
        {"[xyz]bob", "[xyz]*"},  // list order: the first match wins
        {"[XYZ]", "[xyz]*"},     //
        {"xbob", "*bob"},        // brackets are no character class
        {"BOB", "b?b"},          //
        {"bb", std::nullopt},    //
        {"[xy]", std::nullopt},  //
        {"", std::nullopt},      //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(h.lists.matchingTagban(c.text), c.tagban);
    }

    h.lists.AddTagban("*Bob");  // the spare position
    // Adding a tag ban does not check for duplicates; with no empty position it is appended as one
    // new position, while the empty text below is ignored.
    h.lists.AddTagban("*bob");  // appended
    h.lists.AddTagban("");
    EXPECT_EQ(h.lists.tagbans(), (Positions{"[xyz]*", "b?b", "*bob", "*bob", "*bob"}));
    EXPECT_EQ(h.lists.RemoveTagban("[xyz]*"), "Tag [[xyz]*] removed");
    // Removal is case-insensitive and clears only the first matching position; the later "*bob"
    // copies stay, and nothing is re-sorted.
    EXPECT_EQ(h.lists.RemoveTagban("*BOB"), "Tag [*BOB] removed");
    EXPECT_EQ(h.lists.RemoveTagban("nothing"), "Tag [nothing] not found");
    EXPECT_EQ(h.lists.tagbans(), (Positions{"", "b?b", "", "*bob", "*bob"}));
    // Empty positions are skipped when matching, so after "[xyz]*" is cleared the next match in
    // order is "*bob".
    EXPECT_EQ(h.lists.matchingTagban("[xyz]bob"), "*bob");
    h.lists.AddTagban("Q*");  // first empty position, no sorting
    EXPECT_EQ(h.lists.tagbans(), (Positions{"q*", "b?b", "", "*bob", "*bob"}));
    EXPECT_EQ(h.lists.matchingTagban("Qbob"), "q*");
}

TEST(ListTexts, PositionsDecideTheSeparators) {
    const struct {
        const char* situation;
        const char* banlist;
        const char* tagbans;
        const char* safelist;
        std::function<void(StoredLists&)> change;
        std::function<std::string(const StoredLists&)> text;
        std::string expected;
    } cases[] = {
        {"five users", "a\r\nb\r\nc\r\nd\r\ne\r\n", "", "", nullptr, &StoredLists::ShitlistText,
         "a, b, c, d, \r\nShitlist: e(5 users)"},
        {"four users", "", "", "d\r\nc\r\nb\r\na\r\n", nullptr, &StoredLists::SafelistText,
         "a, b, c, d\r\nSafelist: (4 users)"},
        {"empty", "", "", "", nullptr, &StoredLists::SafelistText, "(0 users)"},
        {"one loaded tag: the spare follows it", "", "x\r\n", "", nullptr, &StoredLists::TagbansText,
         "x, (1 tags)"},
        {"added tag in the last position", "", "x\r\n", "", [](StoredLists& l) { l.AddTagban("y"); },
         &StoredLists::TagbansText, "x, y(2 tags)"},
        {"five tags", "", "1\r\n2\r\n3\r\n4\r\n5\r\n", "", nullptr, &StoredLists::TagbansText,
         "1, 2, 3, 4, \r\nTagbans: 5, (5 tags)"},
        {"removed entry is skipped", "a\r\nb\r\nc\r\n", "", "",
         [](StoredLists& l) { (void)l.RemoveFromShitlist("b"); }, &StoredLists::ShitlistText,
         "a, c(2 users)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        ListsHarness h;
        h.loadAll(c.banlist, c.tagbans, c.safelist);
        if (c.change) c.change(h.lists);
        // Compared as Bytes so that a difference in CR, LF or spacing shows in the failure
        // message.
        EXPECT_EQ(Bytes(c.text(h.lists)), Bytes(c.expected));
    }
}

TEST(SaveLists, NonEmptyEntriesInListOrderWithCrLf) {
    ListsHarness h;
    h.loadAll("b\nA\r\n", "x\r\n", "s\r\n");
    (void)h.lists.RemoveFromShitlist("a");
    h.lists.AddToShitlist("C");
    h.lists.AddTagban("Y*");
    // The banlist save also writes tagbans.txt, which now holds the added "y*".
    EXPECT_TRUE(h.lists.SaveShitlist(false));
    EXPECT_TRUE(h.lists.SaveSafelist(false));
    EXPECT_EQ(Bytes(h.file("banlist.txt")), Bytes("b\r\nc\r\n"));
    EXPECT_EQ(Bytes(h.file("tagbans.txt")), Bytes("x\r\ny*\r\n"));
    EXPECT_EQ(Bytes(h.file("safelist.txt")), Bytes("s\r\n"));
    EXPECT_EQ(h.said(), (Lines{{{"ShitList file saved (2 users)", Silver}},
                               {{"TagBan file saved (2 tags)", Silver}},
                               {{"SafeList file saved(1 users)", Silver}}}));

    (void)h.lists.RemoveTagban("x");
    EXPECT_TRUE(h.lists.SaveShitlist(/*quiet=*/true));
    EXPECT_TRUE(h.lists.SaveTagbans(true));
    EXPECT_TRUE(h.lists.SaveSafelist(true));
    // Quiet saves write the files but add no console lines.
    EXPECT_EQ(h.said(), Lines{});
    EXPECT_EQ(Bytes(h.file("tagbans.txt")), Bytes("y*\r\n"));
    // A successful save leaves no temporary or backup file in the folder.
    for (const char* left : {"banlist.txt.tmp", "tagbans.txt.bak", "banlist.txt.bak"})
        EXPECT_FALSE(h.dir.exists(left));
}

TEST(SaveLists, AnEntryBeginningWithAByteOrderMarkSurvivesSaveAndReload) {
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& file :
         {mark + mark + "\xDE\x8A", mark + mark + "A\r\n" + mark + "b\r\n", mark + "x\r\n"}) {
        ListsHarness h;
        h.loadAll(file, file, file);
        // The files start with one or two byte order marks, and some entries begin with one; the
        // save and reload below must give back the same three lists.
        const Positions banned = h.lists.shitlist(), tags = h.lists.tagbans(), safe = h.lists.safelist();
        EXPECT_TRUE(h.lists.SaveShitlist(true));
        EXPECT_TRUE(h.lists.SaveSafelist(true));
        h.lists.LoadShitlist();
        h.lists.LoadSafelist();
        EXPECT_EQ(h.lists.shitlist(), banned) << printableBytes(file);
        EXPECT_EQ(h.lists.tagbans(), tags) << printableBytes(file);
        EXPECT_EQ(h.lists.safelist(), safe) << printableBytes(file);
    }
}

TEST(SaveLists, FailedWriteIsOneErrorLineAndTheOldFileStays) {
    const struct {
        const char* file;
        bool (StoredLists::*save)(bool);
        Lines said;
    } cases[] = {
        {"banlist.txt",
         &StoredLists::SaveShitlist,
         {{{"Error saving banlist.txt: Path/File access error #75", Orange}},
          {{"TagBan file saved (1 tags)", Silver}}}},
        {"tagbans.txt",
         &StoredLists::SaveShitlist,
         {{{"ShitList file saved (1 users)", Silver}},
          {{"Error saving tagbans.txt: Path/File access error #75", Orange}}}},
        {"safelist.txt",
         &StoredLists::SaveSafelist,
         {{{"Error saving safelist.txt: Path/File access error #75", Orange}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ListsHarness h;
        h.loadAll("a\r\n", "x\r\n", "s\r\n");
        // The file's content is kept before the save so the test can show the failed save leaves
        // it untouched.
        const std::string before = h.file(c.file);
        // Nothing can be written where the temporary file should go; the file itself stays whole.
        std::filesystem::create_directory(h.dir.path() / (std::string(c.file) + ".tmp"));
        // The banlist save still goes on to the tagbans after a failure, so both outcomes are
        // printed, and the method reports false if either write failed.
        EXPECT_FALSE((h.lists.*c.save)(false));
        EXPECT_EQ(h.said(), c.said);
        EXPECT_EQ(h.file(c.file), before);

        // A folder in the file's place cannot be replaced either, even quietly.
        std::filesystem::remove(h.dir.path() / (std::string(c.file) + ".tmp"));
        h.folderInPlaceOf(c.file);
        EXPECT_FALSE((h.lists.*c.save)(true));
        // Error lines are printed even for a quiet save: exactly one line, from the file that
        // failed.
        EXPECT_EQ(h.said().size(), 1u);
        // The failed replace does not leave its temporary file behind.
        EXPECT_FALSE(h.dir.exists(std::string(c.file) + ".tmp"));
    }
}

// Unasked saves (autosave, exit) leave alone a file whose last load could not read it; an explicit save
// writes it after keeping the old file as name.bak.
TEST(SaveLists, MayBeRewrittenAfterWholeLoadsOrWhenNothingIsThere) {
    ListsHarness h;
    // Before any load no list may be rewritten by an unasked save.
    EXPECT_FALSE(h.lists.shitlistMayBeRewritten());  // never loaded
    EXPECT_FALSE(h.lists.safelistMayBeRewritten());
    EXPECT_FALSE(h.lists.tagbansMayBeRewritten());

    h.dir.write("banlist.txt", "a\r\n");
    h.lists.LoadShitlist();  // whole; tagbans.txt missing
    h.lists.LoadSafelist();  // missing
    EXPECT_TRUE(h.lists.shitlistMayBeRewritten());
    // A missing tagbans.txt or safelist.txt counts as nothing there, so rewriting it is allowed.
    EXPECT_TRUE(h.lists.tagbansMayBeRewritten());
    EXPECT_TRUE(h.lists.safelistMayBeRewritten());
    h.dir.write("safelist.txt", "owner\r\n");  // put in place after the load
    // The check looks at the folder as it is now: a file that appeared after the load was never
    // read, so it may not be rewritten.
    EXPECT_FALSE(h.lists.safelistMayBeRewritten());

    h.folderInPlaceOf("banlist.txt");
    h.lists.LoadShitlist();
    EXPECT_FALSE(h.lists.shitlistMayBeRewritten());
    // The failed banlist load skips the tagbans, so their earlier state still allows rewriting.
    EXPECT_TRUE(h.lists.tagbansMayBeRewritten());  // untouched by the failed banlist load
}

TEST(SaveLists, ExplicitSaveAfterAFailedLoadKeepsABackup) {
    ListsHarness h;
    h.folderInPlaceOf("banlist.txt");
    h.dir.write("tagbans.txt", "old tag\r\n");
    h.lists.LoadShitlist();  // the tagbans never load
    h.lists.AddToShitlist("new");
    h.said();

    // The shitlist save fails on the folder, and the tagbans were never read, so tagbans.txt is
    // neither written nor backed up.
    EXPECT_FALSE(h.lists.SaveShitlist(false));  // the folder is still there: nothing to copy, nothing written
    // The tagbans were never read: tagbans.txt is left as the owner wrote it.
    EXPECT_EQ(h.said(), (Lines{{{"Error saving banlist.txt: Path/File access error #75", Orange}}}));
    EXPECT_EQ(h.dir.read("tagbans.txt"), "old tag\r\n");
    EXPECT_FALSE(h.dir.exists("tagbans.txt.bak"));
    EXPECT_FALSE(h.dir.exists("banlist.txt.bak"));

    // The owner puts a readable file back; the list still does not hold it.
    std::filesystem::remove(h.dir.path() / "banlist.txt");
    h.dir.write("banlist.txt", "old\r\n");
    // The new banlist.txt was not loaded, so an unasked save must still leave it alone.
    EXPECT_FALSE(h.lists.shitlistMayBeRewritten());
    // The explicit save first copies the unread file to banlist.txt.bak, then writes the list;
    // after that the file counts as holding the list.
    EXPECT_TRUE(h.lists.SaveShitlist(true));
    EXPECT_EQ(h.dir.read("banlist.txt.bak"), "old\r\n");
    EXPECT_EQ(h.file("banlist.txt"), "new\r\n");
    EXPECT_TRUE(h.lists.shitlistMayBeRewritten());

    // From now on the file holds the list; the backup stays as it was.
    h.lists.AddToShitlist("newer");
    EXPECT_TRUE(h.lists.SaveShitlist(true));
    // Later saves do not touch the backup, and tagbans.txt keeps the owner's text because the
    // tagbans were never loaded.
    EXPECT_EQ(h.dir.read("banlist.txt.bak"), "old\r\n");
    EXPECT_EQ(h.dir.read("tagbans.txt"), "old tag\r\n");
}

TEST(AutoBanList, StartsWithThreePositionsGrowsByTwoAndIgnoresCase) {
    ListsHarness h;
    // Unlike the loaded lists, the auto-ban list starts with three empty positions.
    EXPECT_EQ(h.lists.autoBanList(), (Positions{"", "", ""}));
    for (const char* name : {"Carl", "alice", "BOB", "bob", "", "Dan"}) h.lists.AddToAutoBanList(name);
    // "Carl", "alice" and "BOB" fill the three positions, "bob" and "" are ignored, and "Dan"
    // grows the list by two, leaving one empty position sorted to the front.
    EXPECT_EQ(h.lists.autoBanList(), (Positions{"", "alice", "bob", "carl", "dan"}));
    EXPECT_TRUE(h.lists.IsOnAutoBanList("CARL"));
    EXPECT_FALSE(h.lists.IsOnAutoBanList("car"));
    EXPECT_FALSE(h.lists.IsOnAutoBanList(""));

    h.lists.RemoveFromAutoBanList("ALICE");
    // Removal is case-insensitive and empties the position; the empty positions sort before the
    // names.
    EXPECT_EQ(h.lists.autoBanList(), (Positions{"", "", "bob", "carl", "dan"}));
}

TEST(AutoBanList, MoreThanAHundredPositionsAreCutToTheFirstTen) {
    ListsHarness h;
    for (int i = 0; i < 100; ++i) h.lists.AddToAutoBanList("u" + std::to_string(100 + i));
    // Three positions plus growth by two reaches 101 positions for the 100 names, one of them
    // empty and sorted first.
    ASSERT_EQ(h.lists.autoBanList().size(), 101u);
    h.lists.AddToAutoBanList("zed");
    // The next add finds more than a hundred positions and keeps only the first ten sorted ones:
    // the empty one and "u100" to "u108"; "zed" then takes the empty one.
    EXPECT_EQ(h.lists.autoBanList(),
              (Positions{"u100", "u101", "u102", "u103", "u104", "u105", "u106", "u107", "u108", "zed"}));
    EXPECT_FALSE(h.lists.IsOnAutoBanList("u150"));
}

TEST(AutoBanList, RemovalMatchesTheNameBeforeTheRealm) {
    ListsHarness h;
    for (const char* name : {"bob@Azeroth", "Bob@USEast", "bob", "bobby@Azeroth", "alice"})
        h.lists.AddToAutoBanList(name);
    // Only the part before "@" is compared, so "bob", "bob@azeroth" and "bob@useast" all go, while
    // "bobby@azeroth" stays.
    h.lists.RemoveFromAutoBanList("BOB@Lordaeron");
    EXPECT_EQ(h.lists.autoBanList(), (Positions{"", "", "", "alice", "bobby@azeroth"}));
    EXPECT_TRUE(h.lists.IsOnAutoBanList("bobby@azeroth"));
    EXPECT_TRUE(h.lists.IsOnAutoBanList("Alice"));
    h.lists.RemoveFromAutoBanList("bobby");
    EXPECT_FALSE(h.lists.IsOnAutoBanList("bobby@azeroth"));
}

}  // namespace
}  // namespace quarvel::test
