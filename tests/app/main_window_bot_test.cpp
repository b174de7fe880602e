// The operations the main window, its user list and its keys call on the bot.
#include <gtest/gtest.h>

#include <filesystem>

#include "../commands/commands_bot_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using namespace colors;

TEST(MainWindowBot, TypedAndPastedLinesGoToTheParserOrTheQueue) {
    BotHarness h;
    // Both names are empty, so the log-on goes ahead with no account or password.
    logOnToChat(h, "", "");
    h.bot.sendLine("a");
    h.bot.sendLine("/quarvelnosuchword x");  // no handler takes it: on to Battle.net as typed
    // An empty line never reaches the queue: the expected list holds four lines, none of them
    // empty.
    h.bot.sendLine("");
    h.bot.addToFriends("Bob");
    h.bot.consoleCommand("/unsquelch Eve");
    // A minute of virtual time lets the queue drain every line it holds before the sent lines are
    // read back.
    h.clock.advance(60000);
    // The first line leaves at once, then by priority: a squelch (2) before talk (1).
    EXPECT_EQ(sentChatLines(h),
              (std::vector<std::string>{"a", "/unsquelch Eve", "/quarvelnosuchword x", "/f add Bob"}));
}

TEST(MainWindowBot, CtrlJTogglesJoinLeaveMessagesInMemoryOnly) {
    BotHarness h;
    const std::string settings = "[Options]\r\nGetNews=False\r\nJoinLeaveMsg=True\r\n";
    h.dir.write("settings.ini", settings);
    h.bot.Load();
    // Each toggle flips the flag held in memory and prints a magenta notice, so two toggles end
    // where the file began.
    h.bot.toggleJoinLeaveMsg();
    EXPECT_FALSE(h.bot.settings().JoinLeaveMsg);
    h.bot.toggleJoinLeaveMsg();
    EXPECT_TRUE(h.bot.settings().JoinLeaveMsg);
    const std::vector<Line> shown = h.shown();
    // This guard keeps the slice of the last two lines from reading before the start of the
    // vector.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(std::vector<Line>(shown.end() - 2, shown.end()),
              (std::vector<Line>{{{"-- Join/Leave Messages Disabled --", Magenta}},
                                 {{"-- Join/Leave Messages Enabled --", Magenta}}}));
    // The file must match byte for byte, so neither toggle may write the setting back.
    EXPECT_EQ(h.dir.read("settings.ini"), settings);
}

TEST(MainWindowBot, DisableChatGuiLeavesSettingsIniAlone) {
    BotHarness h;
    const std::string settings = "[Options]\r\nGetNews=False\r\nChatWindow=True\r\n";
    h.dir.write("settings.ini", settings);
    h.bot.Load();
    h.bot.toggleChatWindow();
    h.bot.toggleChatWindow();
    // The desktop records one chat-mode call for each toggle, in order: off, then on.
    EXPECT_EQ(h.desktop.chatModes, (std::vector<bool>{false, true}));
    EXPECT_EQ(h.dir.read("settings.ini"), settings);
}

TEST(MainWindowBot, HotKeyPressedAgainWithinTheFirstSecondsDoesNotShowTheWindow) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nHideKey=72\r\n");
    // Because the probe always reports the key as held, the window can only come back by the
    // timer, never by a key release.
    h.bot.setHotKeyProbe([](uint8_t) { return true; });  // the keys stay down from the hiding press on
    h.bot.Load();
    h.bot.onMainWindowShown();
    h.bot.hideWindow();
    EXPECT_EQ(h.desktop.state, WindowState::Hidden);
    // At 1199 ms the window is still hidden; the next millisecond, at 1200, brings it back.
    h.clock.advance(1199);
    EXPECT_EQ(h.desktop.state, WindowState::Hidden);
    h.clock.advance(1);
    EXPECT_EQ(h.desktop.state, WindowState::Normal);
    EXPECT_EQ(h.shown().back(), (Line{{"Window visible", Magenta}}));
}

TEST(MainWindowBot, DisconnectStopsTheReconnectAndSetsTheCaption) {
    BotHarness h;
    logOnToChat(h, "", "");
    h.bot.mnuDisconnect();
    // With Timer1 off, ten idle minutes must leave the server's connect count at one.
    EXPECT_FALSE(h.clock.isEnabled("Timer1"));
    EXPECT_EQ(h.desktop.titles.back(), "Quarvel  - (Disconnected)");
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"BNET: Disconnected. (Command)", Orange}}}));
    h.clock.advance(10 * 60000);
    EXPECT_EQ(h.bnet.connectCount(), 1);  // no reconnect follows
}

TEST(MainWindowBot, EditFilesOpenTheBotFolderAndItsFiles) {
    BotHarness h;
    h.dir.write("Users.TXT", "");
    h.bot.openBotFolder();
    // Only the bot folder and Users.TXT get opened; ranks.txt is missing, so it opens nothing and
    // shows an orange notice instead.
    h.bot.editBotFile("users.txt");  // found whatever its letter case
    h.bot.editBotFile("ranks.txt");
    EXPECT_EQ(h.desktop.opened,
              (std::vector<std::string>{h.dir.path().string(), (h.dir.path() / "Users.TXT").string()}));
    EXPECT_EQ(h.shown().back(), (Line{{"Cannot open ranks.txt: it is not in the bot folder.", Orange}}));
}

TEST(MainWindowBot, ReadMeIsFoundBesideTheProgramOrAbove) {
    BotHarness h;
    std::filesystem::create_directories(h.dir.path() / "build/src/app");
    h.dir.write("README.md", "# Quarvel\r\n");
    // The search starts at build/src/app and climbs until it finds README.md at the temporary
    // folder's root.
    h.bot.openReadMe(h.dir.path() / "build/src/app");
    EXPECT_EQ(h.desktop.opened, std::vector<std::string>{(h.dir.path() / "README.md").string()});

    std::filesystem::remove(h.dir.path() / "README.md");
    // With the file gone, nothing new opens: the list of opened paths stays at one and a notice is
    // shown.
    h.bot.openReadMe(h.dir.path() / "build/src/app");
    EXPECT_EQ(h.desktop.opened.size(), 1u);
    EXPECT_EQ(h.shown().back(),
              (Line{{"No README.md found beside the program or in the folders above it.", Orange}}));
}

}  // namespace
}  // namespace quarvel::test
