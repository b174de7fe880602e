#include "users/last_seen.h"

#include <gtest/gtest.h>

#include "seen_mail_harness.h"

namespace quarvel::test {
namespace {

using colors::Orange;
using colors::Silver;

TEST(TouchLastSeen, WhoIsTracked) {
    SeenHarness h;
    h.db.SetUser("Regular", 20, "", "");
    h.db.SetUser("Guest", 19, "", "");
    h.db.SetUser("Two Words", 50, "", "");
    h.db.SetUser("Line\r\nbreak", 50, "", "");
    for (const char* name : {"Regular", "Guest", "", "Two Words", "Line\r\nbreak", "Quarvel", "Nobody"})
        h.list.TouchLastSeen(name);
    // Lower case, sorted; the bot's own name has access 999; a name that is not one word is never stored.
    EXPECT_EQ(h.list.entries(), (std::vector<LastSeenEntry>{{"quarvel", "2026-12-11 14:03:22"},
                                                            {"regular", "2026-12-11 14:03:22"}}));

    h.clock.advance(3600 * 1000);
    h.list.TouchLastSeen("REGULAR");
    EXPECT_EQ(h.list.entries()[1], (LastSeenEntry{"regular", "2026-12-11 15:03:22"}));

    h.settings.ReqAccess = 19;
    h.list.TouchLastSeen("Guest");
    h.settings.LastSeenEnabled = false;
    h.list.TouchLastSeen("Nobody");
    h.settings.ReqAccess = 0;
    h.list.TouchLastSeen("Nobody");
    EXPECT_EQ(h.names(), (std::vector<std::string>{"guest", "quarvel", "regular"}));
    EXPECT_TRUE(h.said().empty());
}

TEST(TouchLastSeen, TheTwentyFirstUserTakesTheOldestSlot) {
    SeenHarness h;
    h.addUsers(22, 20);
    for (int i = 1; i <= 20; ++i) {
        h.list.TouchLastSeen(SeenHarness::userName(i));
        h.clock.advance(1000);
    }
    h.list.TouchLastSeen("user01");  // user02 is now the oldest
    h.clock.advance(1000);
    h.list.TouchLastSeen("user21");
    ASSERT_EQ(h.list.entries().size(), 20u);
    EXPECT_EQ(h.names().front(), "user01");
    EXPECT_EQ(h.names()[1], "user03");
    EXPECT_EQ(h.names().back(), "user21");
    const std::vector<std::string> names = h.names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // The bound lowered at run time: the oldest go at the next addition, leaving MaxUsers entries.
    h.settings.MaxUsers = 5;
    h.clock.advance(1000);
    h.list.TouchLastSeen("user22");
    EXPECT_EQ(h.names(), (std::vector<std::string>{"user01", "user19", "user20", "user21", "user22"}));
}

TEST(LoadLastSeen, TwentyFiveLinesWithMaxUsersTwentyKeepTheNineteenNewest) {
    SeenHarness h;
    std::string file;
    for (int i = 1; i <= 25; ++i)  // user01 is the newest, user25 the oldest
        file += SeenHarness::userName(i) + " 2026-12-" + std::to_string(36 - i) + " 10:00:00\r\n";
    h.dir.write("lastseen.txt", file);
    h.list.LoadLastSeen();
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"LastSeen file loaded (25 users)", Silver}},
                                           {{"LastSeen file trimmed to [20] users;.", Silver}}}));
    ASSERT_EQ(h.list.entries().size(), 19u);
    EXPECT_EQ(h.names().back(), "user19");
    h.addUsers(30, 20);
    h.list.TouchLastSeen("user30");
    EXPECT_EQ(h.list.entries().size(), 20u);

    // No bound: nothing is trimmed.
    h.settings.MaxUsers = 0;
    h.list.LoadLastSeen();
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"LastSeen file loaded (25 users)", Silver}}}));
    EXPECT_EQ(h.list.entries().size(), 25u);
    h.list.TouchLastSeen("user30");
    EXPECT_EQ(h.list.entries().size(), 26u);
}

TEST(LoadLastSeen, LineRulesOlderFilesAndHostileBytes) {
    SeenHarness h;
    const std::string binary("\xff\x00\xc1 \x01\x02 \x7f", 8);
    h.dir.write("lastseen.txt",
                "Bob 12/11/2026 2:03:04\r\n"            // an older file's time, shown as stored
                "carol 2026-12-10 09:00:00 PM extra\n"  // further words dropped; LF alone ends a line
                "short 2026-12-10\r\n"                  // too few words
                "\r\n   \r"                             //
                "  dave   2026-01-01   00:00:00  \r\n"  // runs of blanks
                "bob 2026-12-11 08:00:00\r\n" +         // twice: the later sighting stays
                    binary +
                    "\r\n" + std::string(100000, 'x') + " a b\r\n");
    h.list.LoadLastSeen();
    // The short line is no sighting: the file was not read whole.
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Invalid lastseen file: #13 Type mismatch", Orange}}}));
    EXPECT_FALSE(h.list.mayRewriteUnasked());
    EXPECT_EQ(h.list.entries(),
              (std::vector<LastSeenEntry>{{"bob", "2026-12-11 08:00:00"},
                                          {"carol", "2026-12-10 09:00:00"},
                                          {"dave", "2026-01-01 00:00:00"},
                                          {std::string(100000, 'x'), "a b"},
                                          {toLower(std::string("\xff\x00\xc1", 3)), "\x01\x02 \x7f"}}));
}

// A file with lines that are no sighting is kept whole until the owner saves, and then copied aside first.
TEST(LoadLastSeen, AHalfReadFileIsKeptUntilTheOwnerSaves) {
    const struct {
        const char* file;
        bool whole;
    } cases[] = {
        {"bob 2026-12-11 08:00:00\r\n\r\n   \r\n", true},  // blank lines lose nothing
        {"bob 2026-12-11 08:00:00\r\nshort 2026-12-10\r\n", false},
        {"\x89PNG\r\n\x1a\n\x01\x02\rIHDR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SeenHarness h;
        h.db.SetUser("carol", 20, "", "");
        h.dir.write("lastseen.txt", c.file);
        h.list.LoadLastSeen();
        h.list.TouchLastSeen("carol");
        h.list.save(SaveMode::autosave(StoredFile::LastSeen, true));
        h.list.save(SaveMode::exitSave());
        EXPECT_EQ(h.seenFile() == c.file, !c.whole);
        if (c.whole) continue;
        EXPECT_TRUE(h.list.SaveLastSeen(/*quiet=*/true));
        EXPECT_EQ(h.dir.read("lastseen.txt.bak"), c.file);
        EXPECT_NE(h.seenFile().find("carol 2026-12-11 14:03:22\r\n"), std::string::npos);
        EXPECT_TRUE(h.list.mayRewriteUnasked());
    }
}

TEST(LastSeenAge, OlderTimesSortWithTheNewOnes) {
    EXPECT_EQ(lastSeenAge("2026-12-11 14:03:22"), "2026-12-11 14:03:22");
    EXPECT_EQ(lastSeenAge("9/30/2026 1:02:03"), "2026-09-30 01:02:03");
    EXPECT_EQ(lastSeenAge("12/11/2026 2:03:04"), "2026-12-11 02:03:04");
    EXPECT_EQ(lastSeenAge("a b"), "");
    EXPECT_EQ(lastSeenAge("9/30/2026 1:02:03x"), "");

    // September of an older file is older than December of a new one, though "9" sorts after "2".
    SeenHarness h;
    h.settings.MaxUsers = 2;
    h.dir.write("lastseen.txt", "old 9/30/2026 1:02:03\r\nnew 2026-12-01 00:00:00\r\n");
    h.list.LoadLastSeen();
    h.db.SetUser("Third", 20, "", "");
    h.list.TouchLastSeen("Third");
    EXPECT_EQ(h.names(), (std::vector<std::string>{"new", "third"}));
}

TEST(LastSeenReply, Answers) {
    SeenHarness h;
    h.db.SetUser("bob", 20, "", "");
    h.list.TouchLastSeen("bob");
    const struct {
        const char* name;
        const char* answer;
    } cases[] = {
        {"Bob", "[Bob] last seen at 2026-12-11 14:03:22"},
        {"QUARVEL", "I'm right here you Zint."},
        {"quarvel", "I'm right here you Zint."},
        {"", " "},
        {"   ", " "},
        {"alice", "[alice] not found in lastseen list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.list.LastSeenReply(c.name), c.answer);
    }
    h.chat.BotName.clear();  // before the logon nobody is the bot
    EXPECT_EQ(h.list.LastSeenReply(""), " ");
}

TEST(SaveLastSeen, RoundTripAndTheSaveRules) {
    SeenHarness h;
    h.list.LoadLastSeen();
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Invalid lastseen file: #53 File not found", Orange}}}));
    h.db.SetUser("Bob", 20, "", "");
    h.db.SetUser("al", 20, "", "");
    h.list.TouchLastSeen("Bob");
    h.clock.advance(61000);
    h.list.TouchLastSeen("al");

    h.list.save(SaveMode::autosave(StoredFile::Safelist, true));
    h.list.save(SaveMode::autosave(StoredFile::LastSeen, false));
    EXPECT_EQ(h.seenFile(), "<none>");
    h.list.save(SaveMode::autosave(StoredFile::LastSeen, true));
    const std::string expected = "al 2026-12-11 14:04:23\r\nbob 2026-12-11 14:03:22\r\n";
    EXPECT_EQ(h.seenFile(), expected);
    h.list.save(SaveMode::exitSave());
    EXPECT_TRUE(h.said().empty());  // quiet
    h.list.save(SaveMode::explicitSave());
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"LastSeen file saved (2 users)", Silver}}}));

    const std::vector<LastSeenEntry> before = h.list.entries();
    h.list.LoadLastSeen();
    EXPECT_EQ(h.list.entries(), before);
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"LastSeen file loaded (2 users)", Silver}}}));

    // Disabled: the load leaves the table empty, and no save of any kind replaces the stored history.
    h.settings.LastSeenEnabled = false;
    h.list.LoadLastSeen();
    EXPECT_TRUE(h.list.entries().empty());
    h.list.save(SaveMode::explicitSave());
    h.list.save(SaveMode::exitSave());
    EXPECT_EQ(h.seenFile(), expected);

    // Enabled again without a reload: the table never read the file, so only the owner's save replaces
    // it, and the old file is kept beside it.
    h.settings.LastSeenEnabled = true;
    h.list.TouchLastSeen("al");
    h.list.save(SaveMode::autosave(StoredFile::LastSeen, true));
    h.list.save(SaveMode::exitSave());
    EXPECT_EQ(h.seenFile(), expected);
    h.list.save(SaveMode::explicitSave());
    EXPECT_EQ(h.seenFile(), "al 2026-12-11 14:04:23\r\n");
    EXPECT_EQ(h.dir.read("lastseen.txt.bak"), expected);
}

TEST(SaveLastSeen, AnUnreadableFileIsNeverReplacedUnasked) {
    SeenHarness h;
    std::filesystem::create_directory(h.dir.path() / "lastseen.txt");
    h.list.LoadLastSeen();
    EXPECT_EQ(h.said(), (std::vector<Line>{{{"Invalid lastseen file: #75 Path/File access error", Orange}}}));
    h.list.TouchLastSeen("Quarvel");
    h.list.save(SaveMode::autosave(StoredFile::LastSeen, true));
    EXPECT_TRUE(h.said().empty());
    EXPECT_FALSE(h.list.SaveLastSeen());
    EXPECT_EQ(h.said(),
              (std::vector<Line>{{{"Error saving lastseen.txt: Path/File access error #75", Orange}}}));
    EXPECT_EQ(h.list.entries().size(), 1u);
}

}  // namespace
}  // namespace quarvel::test
