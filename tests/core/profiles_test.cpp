/*
 * Exercises profile loading, the profile editor window and profile saves. Each test runs in a
 * fresh ProfileHarness, which holds a bot folder, BotConfig, BotSettings, an ini reader and the
 * shown lines. Files are written through h.dir. A profile is loaded with LoadConfig, or with
 * reloadConfig, which takes its name from settings.Profile. Results are checked on config fields,
 * file bytes and the shown lines with their colors. Window tests follow openWindow, edits to its
 * fields, then select, addProfile, renameProfile, removeProfile, Save or saveAndUse, and often
 * cancel to see which profile is in force.
 */
#include "core/profiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "profile_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// A profile that passes every check, with CRLF line ends. Its home value has spaces on both sides
// to show they are trimmed on load, and expkey is empty. Other tests append extra keys to this
// text.
constexpr const char* kComplete =
    "[Config]\r\nusername=bob\r\npassword=pw\r\ncdkey=1234567890123\r\nexpkey=\r\nproduct=RATS\r\n"
    "server=10.0.0.1\r\nplug=True\r\ntrigger=!\r\nhome=  Op Home  \r\nautoconnect=True\r\nusebnls=False\r\n";

TEST(LoadConfig, CompleteProfile) {
    ProfileHarness h;
    h.dir.write("profiles/Bot.ini", kComplete);
    h.profiles.LoadConfig("Bot.ini");
    // A complete profile gives exactly one silver load notice. The path is shown with a backslash
    // even though the file was written with a slash.
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"Config file loaded (profiles\\Bot.ini)", Silver}}}));
    EXPECT_EQ(h.config.username, "bob");
    EXPECT_EQ(h.config.home, "Op Home");
    EXPECT_EQ(h.config.trigger, "!");
    EXPECT_EQ(h.config.server, "10.0.0.1");
    EXPECT_TRUE(h.config.plug);
    EXPECT_TRUE(h.config.autoconnect);
    EXPECT_FALSE(h.config.usebnls);
}

TEST(LoadConfig, ValidationMessagesInOrderAndNoAutoConnect) {
    ProfileHarness h;
    h.dir.write("profiles/bad.ini", "[Config]\r\nproduct=STAR\r\nserver=\r\nautoconnect=True\r\n");
    h.profiles.LoadConfig("bad.ini");
    // Each missing key gets its own orange line, in this fixed order, before the load notice. The
    // refused product is quoted as the file gives it.
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"<;No CD-KEY in Config File!;>", Orange}},
                                            {{"<;No Username in Config File!;>", Orange}},
                                            {{"<;No Password in Config File!;>", Orange}},
                                            {{"<;No Server in Config File!;>", Orange}},
                                            {{"<;Invalid Product in Config File! - 'STAR' ;>", Orange}},
                                            {{"Config file loaded (profiles\\bad.ini)", Silver}}}));
    // A failed check turns autoconnect off although the file sets it True. The trigger falls back
    // to '.' because the file has none.
    EXPECT_FALSE(h.config.autoconnect);
    EXPECT_EQ(h.config.trigger, ".");

    ProfileHarness none;
    none.dir.write("profiles/np.ini", "[Config]\r\nusername=a\r\npassword=b\r\ncdkey=c\r\n");
    none.profiles.LoadConfig("np.ini");
    // With no product key at all, the message quotes four spaces rather than an empty value.
    EXPECT_TRUE(containsInOrder(none.shown(), {{{"<;Invalid Product in Config File! - '    ' ;>", Orange}},
                                               {{"Config file loaded (profiles\\np.ini)", Silver}}}));
    EXPECT_EQ(none.config.server, "");  // the file's empty value replaces the default
}

// The server quota keys are read, never written; a value that is no whole number from 0 to its limit is
// refused and counts as not set.
TEST(LoadConfig, ServerQuotaKeys) {
    // Each row appends its keys to the complete profile and lists the four values expected
    // afterwards. Any refusal lines come in key order before the load notice. Row five shows the
    // top of each range: quotaseconds keeps 86400 while 86401 is refused, and quotawrap keeps
    // 1000000. An empty value, as in row three, gives 0 with no message.
    const struct {
        const char* keys;
        int32_t lines, seconds, wrap, maxLine;
        std::vector<Line> refused;
    } rows[] = {
        {"", 0, 0, 0, 0, {}},
        {"quotalines=5\r\nquotaseconds=5\r\nquotawrap=40\r\nquotamaxline=200\r\n", 5, 5, 40, 200, {}},
        {"quotalines=0\r\nquotaseconds=\r\n", 0, 0, 0, 0, {}},
        {"quotalines=-5\r\nquotaseconds=86401\r\nquotawrap=99999999999\r\nquotamaxline=ten\r\n",
         0,
         0,
         0,
         0,
         {{{"<;Invalid quotalines in Config File! - '-5' ;>", Orange}},
          {{"<;Invalid quotaseconds in Config File! - '86401' ;>", Orange}},
          {{"<;Invalid quotawrap in Config File! - '99999999999' ;>", Orange}},
          {{"<;Invalid quotamaxline in Config File! - 'ten' ;>", Orange}}}},
        {"quotaseconds=86400\r\nquotawrap=1000000\r\n", 0, 86400, 1000000, 0, {}},
    };
    // Each row gets its own harness, so no value carries between rows. SCOPED_TRACE tags any
    // failure with the row's keys.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        ProfileHarness h;
        h.config.quotalines = 9;  // an earlier profile's value does not linger
        h.dir.write("profiles/Bot.ini", std::string(kComplete) + row.keys);
        h.profiles.LoadConfig("Bot.ini");
        std::vector<Line> expected = row.refused;
        expected.push_back({{"Config file loaded (profiles\\Bot.ini)", Silver}});
        EXPECT_EQ(h.shown(), expected);
        EXPECT_EQ(h.config.quotalines, row.lines);
        EXPECT_EQ(h.config.quotaseconds, row.seconds);
        EXPECT_EQ(h.config.quotawrap, row.wrap);
        EXPECT_EQ(h.config.quotamaxline, row.maxLine);
    }
}

// Pacing accepts credit, quota or auto, trimmed and in any case. An unknown word leaves Auto and
// is reported with its text quoted.
TEST(LoadConfig, PacingKey) {
    const struct {
        const char* keys;
        Pacing pacing;
        bool refused;
    } rows[] = {
        {"", Pacing::Auto, false},
        {"pacing=credit\r\n", Pacing::Credit, false},
        {"pacing= Quota \r\n", Pacing::Quota, false},
        {"pacing=AUTO\r\n", Pacing::Auto, false},
        {"pacing=fast\r\n", Pacing::Auto, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        ProfileHarness h;
        h.config.pacing = Pacing::Credit;  // an earlier profile's value does not linger
        h.dir.write("profiles/Bot.ini", std::string(kComplete) + row.keys);
        h.profiles.LoadConfig("Bot.ini");
        EXPECT_EQ(h.config.pacing, row.pacing);
        std::vector<Line> expected;
        // Only the refused row expects a message, and only one, placed before the load notice.
        if (row.refused) expected.push_back({{"<;Invalid pacing in Config File! - 'fast' ;>", Orange}});
        expected.push_back({{"Config file loaded (profiles\\Bot.ini)", Silver}});
        EXPECT_EQ(h.shown(), expected);
    }
}

TEST(LoadConfig, MissingAndUnsafeNames) {
    ProfileHarness h;
    h.config.autoconnect = true;
    h.profiles.LoadConfig("gone.ini");
    // A missing file is reported with its path. Like a failed check, it clears the autoconnect
    // that was set beforehand.
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"<!!Config File Not Found('profiles\\gone.ini')!!>", Orange}}}));
    EXPECT_FALSE(h.config.autoconnect);

    // Names that climb out of profiles, use either separator, start with a dot or contain a folder
    // are refused. settings.ini one level up holds a complete profile, so an empty username proves
    // nothing was loaded from it.
    for (const char* name : {"../settings.ini", "..\\x.ini", ".hidden.ini", "a/b.ini"}) {
        SCOPED_TRACE(name);
        ProfileHarness u;
        u.dir.write("settings.ini", kComplete);
        u.profiles.LoadConfig(name);
        // Only the color and the phrase "Invalid profile name" are checked, so the rest of the
        // wording may change.
        ASSERT_EQ(u.shown().size(), 1u);
        EXPECT_EQ(u.shown()[0][0].color, Orange);
        EXPECT_NE(u.shown()[0][0].text.find("Invalid profile name"), std::string::npos);
        EXPECT_EQ(u.config.username, "");
    }
}

TEST(LoadConfig, FoundWithoutRegardToCase) {
    ProfileHarness h;
    // settings.Profile names mybot.ini while the file on disk is MyBot.INI. The load still
    // succeeds, so names are matched without regard to case.
    h.dir.write("profiles/MyBot.INI", kComplete);
    h.settings.Profile = "mybot.ini";
    h.profiles.reloadConfig();
    EXPECT_EQ(h.config.username, "bob");
}

TEST(ReloadConfig, NoProfileNamed) {
    ProfileHarness h;
    // With settings.Profile left empty, reloadConfig only reports that no name is set.
    h.profiles.reloadConfig();
    EXPECT_EQ(h.shown(),
              (std::vector<Line>{{{"Error: No profile file specified! (Settings > Profiles)", Orange}}}));
}

TEST(ProfileWindow, EmptyFolderOffersQuarvelIniAndSaveCreatesIt) {
    ProfileHarness h;
    auto w = h.profiles.openWindow();
    // An empty profiles folder still offers one entry, Quarvel.ini, and makes it current.
    EXPECT_EQ(w.items, std::vector<std::string>{"Quarvel.ini"});
    EXPECT_EQ(w.CurrentProfile, "Quarvel.ini");
    w.fields.username = "bob";
    w.fields.password = "secret";
    w.fields.cdkey = "key";
    w.fields.server = "1.2.3.4";
    w.fields.trigger = "!";
    // product is an index into the window's product list; 3 is saved as PX3W.
    w.fields.product = 3;
    // plugNo set true is written as plug=False, so the field is the negation of the plug key.
    w.fields.plugNo = true;
    w.fields.usebnls = true;
    h.profiles.saveAndUse(w);
    // A new file gets the keys in this fixed order with CRLF ends, and expkey and home are written
    // as empty keys.
    EXPECT_EQ(h.dir.read("profiles/Quarvel.ini"),
              "[Config]\r\nusername=bob\r\npassword=secret\r\ncdkey=key\r\nexpkey=\r\nhome=\r\ntrigger=!\r\n"
              "server=1.2.3.4\r\nproduct=PX3W\r\nplug=False\r\nautoconnect=False\r\nusebnls=True\r\n");
    struct stat st {};
    ASSERT_EQ(stat((h.dir.path() / "profiles/Quarvel.ini").c_str(), &st), 0);
    // The profile holds password and cdkey, so the file must be readable and writable by its owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(h.settings.Profile, "Quarvel.ini");
    // saveAndUse records the chosen name in settings.ini and also writes the FontSize default of
    // 8.
    EXPECT_EQ(h.ini.ReadIniValue("Options", "Profile", "settings.ini"), "Quarvel.ini");
    EXPECT_EQ(h.ini.ReadIniValue("Options", "FontSize", "settings.ini"), "8");
    // The expected order is the save notice, then a green editor note, then the load of the
    // profile now in force, which is what sets config.product.
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"Profile saved (Quarvel.ini)", Silver}},
                                            {{" (Config file editor)", Green}},
                                            {{"Config file loaded (profiles\\Quarvel.ini)", Silver}}}));
    EXPECT_EQ(h.config.product, "PX3W");
}

TEST(ProfileWindow, AddingTwiceWithoutANameAppendsTilde) {
    ProfileHarness h;
    auto w = h.profiles.openWindow();
    // With nameField empty, the first add makes New Profile.ini. The second finds that name taken
    // and appends a tilde; the file is created at once and selected.
    h.profiles.addProfile(w);
    h.profiles.addProfile(w);
    EXPECT_EQ(w.items, (std::vector<std::string>{"Quarvel.ini", "New Profile.ini", "New Profile~.ini"}));
    EXPECT_EQ(w.CurrentProfile, "New Profile~.ini");
    EXPECT_TRUE(h.dir.exists("profiles/New Profile~.ini"));
}

TEST(ProfileWindow, NamingRules) {
    const std::vector<std::string> items{"Main.ini", "Other.ini"};
    // newProfileName takes a typed name, the current profile and the items. An empty name, or one
    // equal to the current profile in any case, gives New Profile.ini. A clash with another item
    // in any case gets a tilde before .ini, and a doubled suffix such as x.ini.ini becomes x.ini.
    EXPECT_EQ(newProfileName("", "Main.ini", items), "New Profile.ini");
    EXPECT_EQ(newProfileName("main.INI", "Main.ini", items), "New Profile.ini");
    EXPECT_EQ(newProfileName("OTHER", "Main.ini", items), "OTHER~.ini");
    EXPECT_EQ(newProfileName("x.ini.ini", "Main.ini", items), "x.ini");
    // renamedProfileName takes the index of the entry being renamed, so only clashes with other
    // entries get a tilde.
    EXPECT_EQ(renamedProfileName("other", 0, items), "other~.ini");  // differs only in case
    EXPECT_EQ(renamedProfileName("main", 0, items), "main.ini");     // its own name is free
    // A parent-folder path and a name that is only the suffix are both refused.
    EXPECT_FALSE(isSafeProfileName("../x.ini"));
    EXPECT_FALSE(isSafeProfileName(".ini"));
    EXPECT_TRUE(isSafeProfileName("My Bot.ini"));
}

TEST(ProfileWindow, RenameMovesTheFileAndNeverOverwrites) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.dir.write("profiles/B.ini", "[Config]\r\nusername=other\r\n");
    h.settings.Profile = "A.ini";
    auto w = h.profiles.openWindow();
    // Renaming A to b clashes with B.ini regardless of case, so the new name becomes b~.ini.
    w.nameField = "b";
    h.profiles.renameProfile(w);
    // The renamed entry stays in A's old first slot.
    EXPECT_EQ(w.items, (std::vector<std::string>{"b~.ini", "B.ini"}));
    EXPECT_TRUE(h.dir.exists("profiles/b~.ini"));
    EXPECT_FALSE(h.dir.exists("profiles/A.ini"));
    EXPECT_EQ(h.shown().back(), (Line{{",; Profile Renamed to 'b~.ini;", Red}}));
    // The rename never overwrites: B.ini keeps its exact bytes.
    EXPECT_EQ(h.dir.read("profiles/B.ini"), "[Config]\r\nusername=other\r\n");
    // The setting follows the profile in force to its new name, so cancelling still finds it.
    EXPECT_EQ(h.settings.Profile, "b~.ini");
    EXPECT_EQ(h.ini.ReadIniValue("Options", "Profile", "settings.ini"), "b~.ini");
    // cancel reloads the profile that settings names, which must now be b~.ini.
    h.profiles.cancel();
    EXPECT_EQ(h.shown().back(), (Line{{"Config file loaded (profiles\\b~.ini)", Silver}}));

    // Renaming another profile leaves the setting alone.
    h.profiles.select(w, 1);
    // This time the selected entry is B.ini, not the profile in force.
    w.nameField = "C";
    h.profiles.renameProfile(w);
    EXPECT_TRUE(h.dir.exists("profiles/C.ini"));
    EXPECT_EQ(h.settings.Profile, "b~.ini");
    EXPECT_EQ(h.ini.ReadIniValue("Options", "Profile", "settings.ini"), "b~.ini");
}

TEST(ProfileWindow, SelectingAnotherProfileSavesTheShownOne) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.dir.write("profiles/B.ini", "[Config]\r\nusername=bee\r\n");
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    auto w = h.profiles.openWindow();
    w.fields.home = "Changed";
    // Moving the selection saves the shown fields into A.ini, then fills the fields from B.ini.
    // The config in force is left alone.
    h.profiles.select(w, 1);
    EXPECT_EQ(h.ini.ReadIniValue("Config", "home", "profiles/A.ini"), "Changed");
    EXPECT_EQ(w.CurrentProfile, "B.ini");
    EXPECT_EQ(w.fields.username, "bee");
    h.profiles.cancel();  // the profile in force is still the one settings.ini names
    EXPECT_EQ(h.config.username, "bob");
}

TEST(ProfileWindow, RemoveShowsTheNewCurrentProfile) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.dir.write("profiles/B.ini", "[Config]\r\nusername=bee\r\n");
    h.settings.Profile = "B.ini";
    h.profiles.reloadConfig();
    auto w = h.profiles.openWindow();
    // B.ini is the profile in force, so the window opens with it selected.
    ASSERT_EQ(w.selected, 1);
    // Removing the selected B.ini deletes its file and selects A.ini. A's fields are read from its
    // file, so a later Save writes A's own values.
    h.profiles.removeProfile(w);
    EXPECT_FALSE(h.dir.exists("profiles/B.ini"));
    EXPECT_EQ(w.items, std::vector<std::string>{"A.ini"});
    EXPECT_EQ(w.CurrentProfile, "A.ini");
    EXPECT_EQ(w.fields.username, "bob");  // never B's fields under A's name
    h.profiles.Save(w);
    EXPECT_EQ(h.ini.ReadIniValue("Config", "username", "profiles/A.ini"), "bob");

    // Removing the last profile leaves the Quarvel.ini entry with blank fields, as for an empty
    // folder.
    h.profiles.removeProfile(w);
    EXPECT_EQ(w.items, std::vector<std::string>{"Quarvel.ini"});
    EXPECT_EQ(w.fields.username, "");
}

TEST(ProfileWindow, JunkProfileLoadsAndKeepsUnknownKeys) {
    ProfileHarness h;
    // The explicit length stops the string from ending at its first NUL byte. The profile also has
    // a non-boolean plug, an unknown key and a 5000-character password.
    std::string junk("[Config]\r\nusername=\x01\xFF\r\nplug=maybe\r\nmykey=mine\r\n\x00\x00\r\n", 51);
    junk += "password=" + std::string(5000, 'x') + "\r\n";
    h.dir.write("profiles/J.ini", junk);
    h.settings.Profile = "J.ini";
    h.profiles.reloadConfig();
    // plug=maybe loads as false.
    EXPECT_FALSE(h.config.plug);
    // Values longer than 254 characters are cut to 254.
    EXPECT_EQ(h.config.password.size(), 254u);
    auto w = h.profiles.openWindow();
    h.profiles.Save(w);
    // A window save keeps keys the loader does not know.
    EXPECT_EQ(h.ini.ReadIniValue("Config", "mykey", "profiles/J.ini"), "mine");
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

TEST(ProfileSaves, OnlyTheKeyChangedInTheWindowDiffers) {
    ProfileHarness h;
    const std::string longPassword(300, 'p');
    // The file holds values that load changes or cuts: a 300-character password, plug=1,
    // autoconnect=maybe, a padded home and a comment line. A window save must leave all of them
    // byte for byte and rewrite only the home line.
    const std::string original = "[Config]\r\nusername=bob\r\npassword=" + longPassword +
                                 "\r\ncdkey=1234567890123\r\nproduct=RATS\r\nserver=10.0.0.1\r\n"
                                 "plug=1\r\nautoconnect=maybe\r\nhome=  Op Home  \r\n; the owner's note\r\n";
    h.dir.write("profiles/A.ini", original);
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    auto w = h.profiles.openWindow();
    w.fields.home = "Elsewhere";
    h.profiles.saveAndUse(w);
    std::string expected = original;
    // 16 is the length of "home=  Op Home  ", so only that line's text is swapped.
    expected.replace(expected.find("home=  Op Home  "), 16, "home=Elsewhere");
    EXPECT_EQ(h.dir.read("profiles/A.ini"), expected);
    h.profiles.saveCurrent();  // the automatic save after it changes nothing more
    EXPECT_EQ(h.dir.read("profiles/A.ini"), expected);
}

TEST(ProfileSaves, AnInvalidProfileIsLeftToTheOwnerButAnExplicitSaveWritesIt) {
    ProfileHarness h;
    // The lower-case product px3w fails the load checks, which makes this an invalid profile.
    const std::string original =
        "[Config]\r\nusername=bob\r\npassword=pw\r\ncdkey=k\r\nproduct=px3w\r\n"
        "server=s\r\nusebnls=nope\r\n";
    h.dir.write("profiles/A.ini", original);
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    // clearView empties the shown lines, so the next check sees only what saveCurrent does.
    h.clearView();
    // The automatic save leaves an invalid profile unwritten and prints nothing.
    h.profiles.saveCurrent();
    EXPECT_EQ(h.dir.read("profiles/A.ini"), original);
    EXPECT_TRUE(h.shown().empty());

    auto w = h.profiles.openWindow();
    // A save from the window writes the product as PX3W but still leaves usebnls=nope untouched.
    w.fields.product = 3;  // the owner picks the game in the window
    h.profiles.Save(w);
    std::string expected = original;
    expected.replace(expected.find("product=px3w"), 12, "product=PX3W");
    EXPECT_EQ(h.dir.read("profiles/A.ini"), expected);
}

TEST(ProfileSaves, AConfigChangeInThisRunIsWrittenByTheAutomaticSave) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    // A config change after load is written by saveCurrent. Only that line changes, and a save
    // notice follows.
    h.config.home = "Moved";
    h.profiles.saveCurrent();
    std::string expected = kComplete;
    expected.replace(expected.find("home=  Op Home  "), 16, "home=Moved");
    EXPECT_EQ(h.dir.read("profiles/A.ini"), expected);
    EXPECT_EQ(h.shown().back(), (Line{{"Profile saved (A.ini)", Silver}}));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

TEST(ProfileSaves, AnAutomaticSaveNeverBringsBackAProfileThatIsGone) {
    struct Case {
        const char* name;
        std::function<void(ProfileHarness&)> act;
        const char* file;
    };
    // In each case A.ini disappears after loading, once from outside and once through the window.
    // A pending change to home must still not make saveCurrent create the file again.
    const Case cases[] = {
        {"deleted behind the bot's back",
         [](ProfileHarness& h) { std::filesystem::remove(h.dir.path() / "profiles/A.ini"); },
         "profiles/A.ini"},
        {"removed in the window",
         [](ProfileHarness& h) {
             auto w = h.profiles.openWindow();
             h.profiles.removeProfile(w);
         },
         "profiles/A.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileHarness h;
        h.dir.write("profiles/A.ini", kComplete);
        h.settings.Profile = "A.ini";
        h.profiles.reloadConfig();
        c.act(h);
        h.config.home = "Moved";  // a change in this run that would be written
        h.profiles.saveCurrent();
        EXPECT_FALSE(h.dir.exists(c.file));
    }
}

TEST(ProfileSaves, ARenamedProfileIsSavedUnderItsNewName) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    auto w = h.profiles.openWindow();
    w.nameField = "B";
    // After a rename, the automatic save writes to B.ini and does not recreate A.ini.
    h.profiles.renameProfile(w);
    h.config.home = "Moved";
    h.profiles.saveCurrent();
    EXPECT_FALSE(h.dir.exists("profiles/A.ini"));
    EXPECT_EQ(h.ini.ReadIniValue("Config", "home", "profiles/B.ini"), "Moved");
}

TEST(ProfileSaves, AChangeAfterAWindowSaveIsStillWritten) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    auto w = h.profiles.openWindow();
    w.fields.trigger = "#";
    // The window save writes trigger #. Setting config back to ! must still be written, even
    // though ! is the value first loaded.
    h.profiles.Save(w);
    EXPECT_EQ(h.ini.ReadIniValue("Config", "trigger", "profiles/A.ini"), "#");
    h.config.trigger = "!";  // set back later in the run, e.g. by a command
    h.profiles.saveCurrent();
    EXPECT_EQ(h.ini.ReadIniValue("Config", "trigger", "profiles/A.ini"), "!");
}

TEST(ProfileSaves, AProfileThatBecameAFolderIsReportedNotSaved) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.settings.Profile = "A.ini";
    h.profiles.reloadConfig();
    std::filesystem::remove(h.dir.path() / "profiles/A.ini");
    // A folder now stands where A.ini was, so the save fails. The error line is white and carries
    // #75, and no save notice appears.
    std::filesystem::create_directory(h.dir.path() / "profiles/A.ini");
    h.clearView();
    h.profiles.saveCurrent();
    EXPECT_EQ(h.shown().back(),
              (Line{{",; Error Saving Profile(A.ini) #75 - Path/File access error", White}}));
    EXPECT_FALSE(containsInOrder(h.shown(), {{{"Profile saved (A.ini)", Silver}}}));
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

TEST(ProfileWindow, OpensOnTheProfileTheSettingsNameElseLoadsTheFirst) {
    ProfileHarness h;
    h.dir.write("profiles/A.ini", kComplete);
    h.dir.write("profiles/B.ini", "[Config]\r\nusername=bee\r\n");
    h.dir.write("profiles/.ini", "");
    h.dir.write("profiles/notes.txt", "");
    h.settings.Profile = "b.INI";
    h.settings.FontSize = 11;
    h.profiles.reloadConfig();
    h.clearView();
    auto w = h.profiles.openWindow();
    // Only .ini names with a stem are listed, so .ini and notes.txt are left out. The setting
    // b.INI matches B.ini regardless of case and selects index 1.
    EXPECT_EQ(w.items, (std::vector<std::string>{"A.ini", "B.ini"}));
    EXPECT_EQ(w.selected, 1);
    EXPECT_EQ(w.CurrentProfile, "B.ini");
    EXPECT_EQ(w.fields.username, "bee");
    // fontSize is shown as text taken from settings.FontSize.
    EXPECT_EQ(w.fields.fontSize, "11");
    EXPECT_EQ(w.nameField, "");      // the window's own selection fills no name
    EXPECT_TRUE(h.shown().empty());  // the profile in force is shown as it is, not loaded again

    // When the named profile is gone, the window takes the first entry and loads it into config,
    // which produces a load notice.
    h.settings.Profile = "gone.ini";
    w = h.profiles.openWindow();
    EXPECT_EQ(w.selected, 0);
    EXPECT_EQ(w.fields.username, "bob");
    EXPECT_EQ(h.shown().back(), (Line{{"Config file loaded (profiles\\A.ini)", Silver}}));

    // Choosing the profile already shown only names it.
    h.clearView();
    w.fields.home = "Typed";
    h.profiles.select(w, 0);
    EXPECT_EQ(w.nameField, "A.ini");
    EXPECT_EQ(w.fields.home, "Typed");
    EXPECT_TRUE(h.shown().empty());
}

// The profile settings.ini names was missing at start-up and has been made since: the window shows the
// file, never the values BotConfig was left with.
TEST(ProfileWindow, OpensOnANamedProfileThatWasNotLoaded) {
    ProfileHarness h;
    h.settings.Profile = "Main.ini";
    h.profiles.reloadConfig();
    // The file is created only after reloadConfig failed to find it, so openWindow must read the
    // file rather than show config.
    h.dir.write("profiles/Main.ini", kComplete);
    auto w = h.profiles.openWindow();
    EXPECT_EQ(w.CurrentProfile, "Main.ini");
    EXPECT_EQ(w.fields.username, "bob");
    h.profiles.Save(w);
    EXPECT_EQ(h.ini.ReadIniValue("Config", "cdkey", "profiles/Main.ini"), "1234567890123");
}

TEST(ProfileWindow, FontSizeField) {
    // 12 is applied and written. 5 is out of range, so 8 is kept, nothing is applied and nothing
    // is written. Empty or non-numeric text gives a #13 type mismatch line, yet the profile is
    // still saved after it.
    const struct {
        const char* typed;
        int16_t fontSize;
        std::vector<int> applied;
        std::string written;
        std::vector<Line> error;
    } rows[] = {
        {"12", 12, {12}, "12", {}},
        {"5", 8, {}, "", {}},
        {"", 8, {}, "", {{{",; Error Saving Profile(A.ini) #13 - Type mismatch", White}}}},
        {"big", 8, {}, "", {{{",; Error Saving Profile(A.ini) #13 - Type mismatch", White}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        ProfileHarness h;
        h.dir.write("profiles/A.ini", kComplete);
        h.settings.Profile = "A.ini";
        h.profiles.reloadConfig();
        auto w = h.profiles.openWindow();
        h.clearView();
        w.fields.fontSize = row.typed;
        h.profiles.Save(w);
        EXPECT_EQ(h.settings.FontSize, row.fontSize);
        // desktop.fontSizes records each size applied.
        EXPECT_EQ(h.desktop.fontSizes, row.applied);
        EXPECT_EQ(h.ini.ReadIniValue("Options", "FontSize", "settings.ini"), row.written);
        std::vector<Line> expected = row.error;
        expected.push_back({{"Profile saved (A.ini)", Silver}});
        std::vector<Line> lines = h.shown();
        // Blank lines are dropped before comparing, so only lines with text count.
        std::erase_if(lines, [](const Line& l) { return l.empty(); });
        EXPECT_EQ(lines, expected);
    }
}

}  // namespace
}  // namespace quarvel::test
