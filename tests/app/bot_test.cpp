#include <gtest/gtest.h>

#include "bot_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using namespace colors;

const Line kBanner{{"Welcome to Quarvel by The-Zint.", Green},
                   {" (Beta Version) ", Yellow},
                   {"// v1. 9.0 // (Tamsel Edition)", Silver}};
const Line kContact{{"E-mail:  ", Green}, {"quarvel-bot@quarvel.net", Yellow}};
const Line kHotKeyHint{
    {"To hide the bot, or to show it again press ", Green}, {"Ctrl + Shift + 0", Yellow}, {".", Green}};

TEST(Startup, NoSettingsAndNoProfile) {
    BotHarness h;
    h.bot.Load();
    EXPECT_EQ(h.shown(), (std::vector<Line>{kBanner,
                                            kContact,
                                            {{"<!!!NO SETTINGS FILE FOUND!!!!>53: File not found", Orange}},
                                            kHotKeyHint}));
    EXPECT_EQ(h.view.lines[0][0], (Seg{"[14:03:22]", White}));
    EXPECT_EQ(h.desktop.splashShown, 1);
    EXPECT_FALSE(h.bot.startupDone());

    h.bot.onMainWindowShown();
    h.bot.onMainWindowShown();  // the tail runs once
    EXPECT_TRUE(h.bot.startupDone());
    const auto lines = h.shown();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], (Line{{"Error: No profile file specified! (Settings > Profiles)", Orange}}));
    EXPECT_EQ(lines[5], (Line{{"Attempting to download news...", White}}));
    EXPECT_EQ(h.bnet.connectCount(), 0);
    EXPECT_EQ(h.http.requested, std::vector<std::string>{"http://news.quarvel.net/news.txt"});
}

TEST(Startup, NewsFromTheSecondServerOrNone) {
    struct Case {
        const char* name;
        HttpResult first, second;
        std::vector<Line> after;
    };
    const Case cases[] = {
        {"first answers", {true, "Hello owners"}, {}, {{{"News: ", Yellow}}, {{"Hello owners", Yellow}}}},
        {"empty body counts as unreachable",
         {true, ""},
         {true, "Second"},
         {{{"Unable to contact Quarvel news server 1.", Red}}, {{"News: ", Yellow}}, {{"Second", Yellow}}}},
        {"both fail",
         {false, ""},
         {false, "error page"},
         {{{"Unable to contact Quarvel news server 1.", Red}},
          {{"Unable to contact either Quarvel news server.", Red}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotHarness h;
        h.bot.getNewsFromInet();
        h.http.answer(c.first);
        h.http.answer(c.second);
        auto lines = h.shown();
        lines.erase(lines.begin());  // "Attempting to download news..."
        EXPECT_EQ(lines, c.after);
    }
}

TEST(Startup, EmptyNewsAddressesCountAsUnreachable) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nNewsServer1=\r\nGetNews=False\r\n");
    h.bot.Load();
    h.bot.settings().NewsServer1.clear();
    h.bot.settings().NewsServer2.clear();
    h.bot.getNewsFromInet();
    EXPECT_TRUE(h.http.requested.empty());
    EXPECT_EQ(h.shown().back(), (Line{{"Unable to contact either Quarvel news server.", Red}}));
}

TEST(Startup, HiddenStartRunsTheTailAtOnce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=2\r\nGetNews=False\r\nLogging=True\r\n");
    h.bot.setHotKeyProbe([](uint8_t) { return false; });
    h.bot.Load();
    EXPECT_EQ(h.desktop.splashShown, 0);
    EXPECT_EQ(h.desktop.state, WindowState::Hidden);
    EXPECT_TRUE(h.bot.startupDone());
    const auto lines = h.shown();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], kHotKeyHint);
    EXPECT_EQ(lines[4], (Line{{"Window hidden", Magenta}}));
    EXPECT_EQ(lines[5], (Line{{"Error: No profile file specified! (Settings > Profiles)", Orange}}));
    // Logging is off until the settings say otherwise.
    const std::string expected =
        "[14:03:22]Bot settings loaded!\r\n\r\n\r\n----\r\n--[14:03:22] Quarvel Started\r\n"
        "[14:03:22]To hide the bot, or to show it again press Ctrl + Shift + 0.\r\n[14:03:22]Window "
        "hidden\r\n";
    EXPECT_EQ(h.log().substr(0, expected.size()), expected);
}

TEST(Startup, HotKeyShowsTheHiddenWindow) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=2\r\nGetNews=False\r\nHideKey=72\r\n");
    bool down = false;
    std::vector<uint8_t> asked;
    h.bot.setHotKeyProbe([&](uint8_t key) {
        asked.push_back(key);
        return down;
    });
    h.bot.Load();
    h.clock.advance(1199);
    EXPECT_TRUE(asked.empty());  // the first poll comes 1.2 s after hiding
    h.clock.advance(1);
    EXPECT_EQ(asked, std::vector<uint8_t>{72});
    down = true;
    h.clock.advance(100);
    EXPECT_EQ(h.desktop.state, WindowState::Normal);
    EXPECT_EQ(h.shown().back(), (Line{{"Window visible", Magenta}}));
    EXPECT_FALSE(h.clock.isEnabled("timHide"));
}

TEST(Startup, WithoutAHotKeyTheWindowIsMinimisedInstead) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=2\r\nGetNews=False\r\n");
    h.bot.Load();
    EXPECT_EQ(h.desktop.state, WindowState::Minimised);
    EXPECT_EQ(h.shown()[4],
              (Line{{"The hide hot key is unavailable on this desktop; the window is minimised instead.",
                     Magenta}}));
}

TEST(Startup, AutoConnectProfile) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nProfile=Main.ini\r\nStartStatus=1\r\nGetNews=False\r\n");
    h.dir.write("profiles/Main.ini",
                "[Config]\r\nusername=bob\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\n"
                "server=10.0.0.1\r\nautoconnect=True\r\n");
    h.dir.write("profiles/Main.ini",
                "[Config]\r\nusername=bob\r\npassword=pw\r\ncdkey=1234567890123\r\n"
                "product=RATS\r\nserver=10.0.0.1\r\nautoconnect=True\r\nusebnls=True\r\n");
    h.bot.Load();
    EXPECT_EQ(h.desktop.state, WindowState::Minimised);
    const auto texts = h.view.texts();
    const auto at = std::find(texts.begin(), texts.end(), "Config file loaded (profiles\\Main.ini)");
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(h.shown()[static_cast<size_t>(at - texts.begin()) + 1],
              (Line{{"Attempting to connect...", Yellow}}));
    EXPECT_EQ(h.bnls.connectCount(), 1);
    EXPECT_EQ(h.bnls.host(), "bnls.quarvel.net");
    EXPECT_TRUE(h.clock.isEnabled("Timer1"));
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 20000u);  // the watchdog of the attempt
}

TEST(Timers, AutosaveWritesOneFilePerMinuteQuietly) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\n");
    h.bot.Load();
    h.bot.onMainWindowShown();
    const size_t linesBefore = h.view.lines.size();
    std::vector<std::string> saved;
    auto saver = [&](const char* name) {
        return [&, name] { saved.push_back(std::string(name) + (h.bot.QuietSave() ? " quietly" : "")); };
    };
    AutosaveSavers& s = h.bot.autosaveSavers();
    s.saveUsers = saver("users");
    s.saveShitlistAndTagbans = saver("shitlist");
    s.saveSafelist = saver("safelist");
    s.saveLastSeen = saver("lastseen");
    s.chargeQueueCredit = saver("credit");
    h.bnet.setState(SocketState::Connected);
    for (int minute = 1; minute <= 6; ++minute) {
        h.clock.advance(60000);
        if (minute == 2) {
            EXPECT_TRUE(saved.empty());
        }
        if (minute == 3) {
            EXPECT_EQ(saved, std::vector<std::string>{"users quietly"});
        }
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"users quietly", "shitlist quietly", "safelist quietly",
                                               "credit quietly", "lastseen quietly"}));
    EXPECT_FALSE(h.bot.QuietSave());
    EXPECT_EQ(h.bnet.sent().size(), 6u);
    EXPECT_EQ(h.bnet.sent().front(), std::string("\xFF\x00\x04\x00", 4));
    EXPECT_EQ(h.view.lines.size(), linesBefore);

    h.bot.settings().Autosave = false;
    saved.clear();
    h.clock.advance(6 * 60000);
    EXPECT_EQ(saved, std::vector<std::string>{"credit quietly"});
}

TEST(Timers, KeepAliveWhileDisconnectedSendsNothing) {
    BotHarness h;
    h.bot.packets().InsertDWORD(0x12345678);
    h.clock.advance(60000);
    EXPECT_TRUE(h.bnet.sent().empty());
    h.bnet.setState(SocketState::Connected);
    h.bot.packets().SendBNCSPacket(0x50);
    EXPECT_EQ(h.bnet.sent().back(), std::string("\xFF\x50\x04\x00", 4));  // the stale body was dropped
}

TEST(Shutdown, WritesTheFooterAndSavesEverythingOnce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nLogging=True\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    h.dir.write("profiles/Main.ini", "[Config]\r\nusername=bob\r\nhome=Home\r\n");
    h.bot.Load();
    h.bot.onMainWindowShown();
    std::vector<std::string> saved;
    h.bot.autosaveSavers().saveUsers = [&] { saved.push_back("users"); };
    h.bot.autosaveSavers().saveShitlistAndTagbans = [&] { saved.push_back("shitlist"); };
    h.bot.autosaveSavers().saveSafelist = [&] { saved.push_back("safelist"); };
    h.bot.autosaveSavers().saveLastSeen = [&] { saved.push_back("lastseen"); };
    h.bot.shutdown();
    h.bot.shutdown();
    EXPECT_EQ(saved, (std::vector<std::string>{"users", "shitlist", "safelist", "lastseen"}));
    EXPECT_NE(
        h.log().find(
            "\r\n\r\n\r\n----\r\n--[14:03:22] Quarvel Program Quit...\r\n[14:03:22]Bot settings saved!"),
        std::string::npos);
    EXPECT_NE(h.dir.read("settings.ini").value_or("").find("Password=tulip"), std::string::npos);
    EXPECT_NE(h.dir.read("profiles/Main.ini").value_or("").find("home=Home\r\n"), std::string::npos);
    const auto lines = h.shown();
    EXPECT_EQ(lines.back(), (Line{{"Profile saved (Main.ini)", Silver}}));
}

TEST(Shutdown, ClosingAHiddenWindowStillEndsTheProgram) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=2\r\nGetNews=False\r\nLogging=True\r\n");
    h.bot.setHotKeyProbe([](uint8_t) { return false; });
    h.bot.Load();
    ASSERT_EQ(h.desktop.state, WindowState::Hidden);
    h.bot.windowClosed();  // SIGTERM closes the window like its button
    EXPECT_EQ(h.desktop.ended, 1);
    EXPECT_NE(h.log().find("Quarvel Program Quit..."), std::string::npos);
}

TEST(Shutdown, DisabledLastSeenListIsNotSaved) {
    BotHarness h;
    h.bot.settings().LastSeenEnabled = false;
    bool lastSeenSaved = false;
    h.bot.autosaveSavers().saveLastSeen = [&] { lastSeenSaved = true; };
    h.bot.mnuSaveAll();
    EXPECT_FALSE(lastSeenSaved);
}

TEST(Shutdown, ThirdCountedErrorSavesAndEnds) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nLogging=True\r\n");
    h.bot.Load();
    h.bot.console().LogError(53, "File not found");
    h.bot.console().LogError(53, "File not found");
    EXPECT_EQ(h.desktop.ended, 0);
    h.bot.console().LogError(6, "Overflow");
    EXPECT_EQ(h.desktop.ended, 1);
    EXPECT_NE(h.log().find("Quarvel Program Quit..."), std::string::npos);
}

TEST(Shutdown, QuitClosesTheChatSocketFirst) {
    BotHarness h;
    h.bnet.setState(SocketState::Connected);
    h.bot.mnuQuit();
    EXPECT_EQ(h.bnet.closeCount(), 1);
    EXPECT_EQ(h.desktop.ended, 1);
}

TEST(Reload, ReadsSettingsAndProfileAgain) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\n");
    h.bot.Load();
    h.dir.write("settings.ini", "[Options]\r\nProfile=P.ini\r\n[Ops]\r\nPassword=newpass\r\n");
    h.dir.write("profiles/P.ini",
                "[Config]\r\nusername=u\r\npassword=p\r\ncdkey=k\r\nproduct=PX3W\r\nserver=s\r\n");
    std::vector<std::string> loaded;
    h.bot.duties().loadStoredFiles.push_back([&] { loaded.push_back("lists"); });
    h.bot.mnuReloadAll();
    EXPECT_EQ(h.bot.settings().Password, "newpass");
    EXPECT_EQ(h.bot.config().username, "u");
    EXPECT_EQ(loaded, std::vector<std::string>{"lists"});
    EXPECT_EQ(h.shown().back(), (Line{{"Config file loaded (profiles\\P.ini)", Silver}}));
}

TEST(Console, ChatWindowToggleSwitchesModes) {
    BotHarness h;
    h.bot.Load();
    h.bot.toggleChatWindow();
    EXPECT_EQ(h.desktop.chatModes, std::vector<bool>{false});
    EXPECT_TRUE(h.view.lines.empty());
    h.bot.toggleChatWindow();
    EXPECT_EQ(h.desktop.chatModes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace quarvel::test
