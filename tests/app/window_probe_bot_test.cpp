// Probes of the windows' operations on a whole bot: what a window left open, or a switch made in memory,
// does to the stored files.
#include <gtest/gtest.h>

#include "bot_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using namespace colors;

constexpr const char* kStart = "[Options]\r\nStartStatus=1\r\nGetNews=False\r\n";

// The user editor is not modal: while it is open, commands keep changing the user table. Its save must not
// throw away a user a command added meanwhile.
TEST(WindowProbe, UserEditorSaveKeepsAUserAddedWhileItWasOpen) {
    BotHarness h;
    h.dir.write("settings.ini", kStart);
    h.dir.write("users.txt", "\"Bob\",100,\"D\",\"Chieftan\"\r\n");
    h.bot.Load();
    ASSERT_TRUE(h.bot.startupDone());

    std::vector<UserRow> rows = h.bot.userEditorRows();  // the editor opens
    h.bot.consoleCommand("/add Carol 60");               // a command while it is open
    ASSERT_NE(h.dir.read("users.txt").value_or("").find("Carol"), std::string::npos)
        << "the add command should have saved Carol";
    rows[0].access = "90";  // the owner's own change
    h.bot.saveUserEditor(rows);
    const std::string saved = h.dir.read("users.txt").value_or("");
    EXPECT_NE(saved.find("\"Bob\",90"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Carol"), std::string::npos) << "Carol, added while the editor was open, is gone:\n"
                                                      << saved;
}

// "flood own" switches protections on for the run only ("none of it is saved"). Opening the options
// window and saving it without touching a control makes them the owner's for good.
TEST(WindowProbe, OptionsSavedUnchangedAfterFloodOwnKeepTheOwnersSwitches) {
    BotHarness h;
    h.dir.write("settings.ini",
                "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nVBScripting=True\r\n"
                "[Ops]\r\nSpamBan=False\r\nIPBan=False\r\n");
    h.bot.Load();
    h.bot.consoleCommand("/flood own");
    ASSERT_TRUE(h.bot.settings().SpamBan);
    h.bot.mnuSaveAll();  // the Save action keeps the owner's values, as it should
    ASSERT_NE(h.dir.read("settings.ini").value_or("").find("SpamBan=False"), std::string::npos);

    const OptionsFields shown = optionsFieldsFrom(h.bot.settings());  // the window opens
    h.bot.saveOptions(shown);                                         // and is saved unchanged
    const std::string saved = h.dir.read("settings.ini").value_or("");
    EXPECT_NE(saved.find("SpamBan=False"), std::string::npos) << saved;
    EXPECT_NE(saved.find("IPBan=False"), std::string::npos) << saved;
    EXPECT_NE(saved.find("VBScripting=True"), std::string::npos) << saved;
}

// "Disable Chat &GUI" and Ctrl+J change the settings in memory only; the next Save (or the exit save)
// must not write them into settings.ini.
TEST(WindowProbe, InMemorySwitchesOfTheMainWindowStayOutOfSettingsIniAtTheNextSave) {
    BotHarness h;
    h.dir.write("settings.ini",
                "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nChatWindow=True\r\nJoinLeaveMsg=True\r\n");
    h.bot.Load();
    h.bot.toggleChatWindow();
    h.bot.toggleJoinLeaveMsg();
    h.bot.mnuSaveAll();
    const std::string saved = h.dir.read("settings.ini").value_or("");
    EXPECT_NE(saved.find("ChatWindow=True"), std::string::npos) << saved;
    EXPECT_NE(saved.find("JoinLeaveMsg=True"), std::string::npos) << saved;
}

// While the profile window shows another profile than the one in force, a command that changes the
// account of the running bot writes into the profile the window shows.
TEST(WindowProbe, SetnameWhileTheProfileWindowShowsAnotherProfileWritesTheProfileInForce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    h.dir.write(
        "profiles/Main.ini",
        "[Config]\r\nusername=main\r\npassword=pw\r\ncdkey=k\r\nproduct=RATS\r\nserver=192.0.2.1\r\n");
    h.dir.write(
        "profiles/Spare.ini",
        "[Config]\r\nusername=spare\r\npassword=pw\r\ncdkey=k\r\nproduct=RATS\r\nserver=192.0.2.1\r\n");
    h.bot.Load();
    ASSERT_EQ(h.bot.config().username, "main");

    auto w = h.bot.openProfileWindow();
    ASSERT_EQ(w.items, (std::vector<std::string>{"Main.ini", "Spare.ini"}));
    h.bot.profileWindowSelect(w, 1);  // the owner looks at Spare.ini, the window stays open
    h.bot.consoleCommand("/setname renamed");
    const std::string main = h.dir.read("profiles/Main.ini").value_or("");
    const std::string spare = h.dir.read("profiles/Spare.ini").value_or("");
    EXPECT_NE(spare.find("username=spare"), std::string::npos) << "Spare.ini was changed:\n" << spare;
    EXPECT_NE(main.find("username=renamed"), std::string::npos) << "Main.ini (in force) was not:\n" << main;
}

// Renaming the profile in force and then cancelling the window: the cancel reloads the profile settings.ini
// names, which the rename has just moved away, so the running bot is left with no profile and the next
// start finds none either.
TEST(WindowProbe, RenamingTheProfileInForceThenCancellingKeepsAProfileInForce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    h.dir.write("profiles/Main.ini",
                "[Config]\r\nusername=main\r\npassword=pw\r\ncdkey=k\r\nproduct=RATS\r\n"
                "server=192.0.2.1\r\nautoconnect=True\r\n");
    h.bot.Load();
    ASSERT_TRUE(h.bot.config().autoconnect);

    auto w = h.bot.openProfileWindow();
    w.nameField = "Renamed";
    h.bot.profileWindowRename(w);
    ASSERT_TRUE(h.dir.exists("profiles/Renamed.ini"));
    h.view.lines.clear();
    h.bot.profileWindowCancel();
    for (const std::string& text : h.view.texts())
        EXPECT_EQ(text.find("Not Found"), std::string::npos) << text;
    EXPECT_TRUE(h.bot.config().autoconnect);
    const std::string profile = h.bot.settings().Profile;
    EXPECT_TRUE(h.dir.exists("profiles/" + profile)) << "settings.ini names " << profile << ", which is gone";
}

// The profile window saves a profile it added itself (a second "Add New Profile"): the new profile's home,
// trigger and switches go into BotConfig, which holds the profile in force, and the next Save action or
// the exit save writes them into that profile's file.
TEST(WindowProbe, SavingAnAddedProfileLeavesTheProfileInForceAlone) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    const std::string main =
        "[Config]\r\nusername=main\r\npassword=pw\r\ncdkey=k\r\nproduct=RATS\r\n"
        "server=192.0.2.1\r\nhome=Main Home\r\ntrigger=!\r\nautoconnect=True\r\n";
    h.dir.write("profiles/Main.ini", main);
    h.bot.Load();

    auto w = h.bot.openProfileWindow();
    h.bot.profileWindowAdd(w);  // New Profile.ini
    ASSERT_EQ(w.CurrentProfile, "New Profile.ini");
    w.fields.home = "Other Home";
    w.fields.trigger = "#";
    w.fields.autoconnect = false;
    h.bot.profileWindowAdd(w);  // saves New Profile.ini, adds New Profile~.ini
    ASSERT_EQ(
        h.dir.read("profiles/New Profile.ini").value_or("").find("home=Other Home") != std::string::npos,
        true);
    EXPECT_EQ(h.bot.config().home, "Main Home") << "BotConfig of Main.ini took New Profile.ini's home";
    h.bot.mnuSaveAll();  // "&Save" of the main window, the window still open
    EXPECT_EQ(h.dir.read("profiles/Main.ini").value_or(""), main);
}

}  // namespace
}  // namespace quarvel::test
