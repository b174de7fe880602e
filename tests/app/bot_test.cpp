/*
 * Drives a whole Bot through BotHarness, whose fake folder, clock, view, desktop and sockets let
 * each test write settings, call Load, advance time and read back what was shown, logged, sent or
 * saved. Startup runs in two steps, Load and then onMainWindowShown, except that a hidden start
 * runs the second step inside Load. Timer tests advance the clock in whole minutes, and shutdown
 * tests check that every way of ending saves each file once and leaves profiles as written.
 * shown() gives lines without their time stamp segment, while view.lines keeps it as the first
 * segment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "bot_harness.h"
#include "core/colors.h"

namespace quarvel::test {
namespace {

using namespace colors;

// The startup banner as coloured segments; several tests use it to anchor where the startup lines
// begin.
const Line kBanner{{"Welcome to Quarvel by The-Zint.", Green},
                   {" (Beta Version) ", Yellow},
                   {"// v1. 9.0 // (Tamsel Edition)", Silver}};
const Line kContact{{"E-mail:  ", Green}, {"quarvel-bot@quarvel.net", Yellow}};
// A profile with every field the bot needs; tests compare files against it byte for byte to show
// that saving did not rewrite them.
constexpr const char* kValidProfile =
    "[Config]\r\nusername=bob\r\npassword=pw\r\ncdkey=1234567890123\r\nproduct=RATS\r\nserver=10.0.0.1\r\n"
    "home=Home\r\n";

// The hint about the hide key, printed on every start; later expectations are anchored after it.
const Line kHotKeyHint{
    {"To hide the bot, or to show it again press ", Green}, {"Ctrl + Shift + 0", Yellow}, {".", Green}};

// With an empty folder, Load shows only the banner, contact, missing-settings notice and hot key
// hint; the rest waits for the main window.
TEST(Startup, NoSettingsAndNoProfile) {
    BotHarness h;
    h.bot.Load();
    EXPECT_EQ(h.shown(), (std::vector<Line>{kBanner,
                                            kContact,
                                            {{"<!!!NO SETTINGS FILE FOUND!!!!>53: File not found", Orange}},
                                            kHotKeyHint}));
    // view.lines keeps the white time stamp as the first segment of each line, and the fake clock
    // reads 14:03:22 throughout.
    EXPECT_EQ(h.view.lines[0][0], (Seg{"[14:03:22]", White}));
    EXPECT_EQ(h.desktop.splashShown, 1);
    EXPECT_FALSE(h.bot.startupDone());

    h.bot.onMainWindowShown();
    h.bot.onMainWindowShown();  // the tail runs once
    EXPECT_TRUE(h.bot.startupDone());
    EXPECT_TRUE(
        containsInOrder(h.shown(), {kHotKeyHint,
                                    {{"Error: No profile file specified! (Settings > Profiles)", Orange}},
                                    {{"Invalid users file: File not found #53", Orange}},
                                    {{"Invalid Safelist file: #53 File not found", Orange}},
                                    {{"Invalid shitlist file: #53 File not found", Orange}},
                                    {{"Invalid lastseen file: #53 File not found", Orange}},
                                    {{"Attempting to download news...", White}}}));
    // The count is 4 lines from Load, 1 profile error, 4 missing list files and 1 news line, which
    // makes 10; a second tail run would add more.
    EXPECT_EQ(h.shown().size(), 10u);
    // No profile means no auto connect, so the chat socket is never opened, yet news is still
    // fetched because GetNews defaults to on.
    EXPECT_EQ(h.bnet.connectCount(), 0);
    EXPECT_EQ(h.http.requested, std::vector<std::string>{"http://news.quarvel.net/news.txt"});
}

// StartStatus=2 is a hidden start: no splash, and startupDone is already true after Load alone.
TEST(Startup, HiddenStartRunsTheTailAtOnce) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=2\r\nGetNews=False\r\nLogging=True\r\n");
    // The probe answers that the key is up, so the hide hot key counts as usable and the window is
    // hidden rather than minimised.
    h.bot.setHotKeyProbe([](uint8_t) { return false; });
    h.bot.Load();
    EXPECT_EQ(h.desktop.splashShown, 0);
    EXPECT_EQ(h.desktop.state, WindowState::Hidden);
    EXPECT_TRUE(h.bot.startupDone());
    EXPECT_TRUE(
        containsInOrder(h.shown(), {kHotKeyHint,
                                    {{"Window hidden", Magenta}},
                                    {{"Error: No profile file specified! (Settings > Profiles)", Orange}}}));
    // Logging is off until the settings say otherwise.
    const std::string expected =
        "[14:03:22]Bot settings loaded!\r\n\r\n\r\n----\r\n--[14:03:22] Quarvel Started\r\n"
        "[14:03:22]To hide the bot, or to show it again press Ctrl + Shift + 0.\r\n[14:03:22]Window "
        "hidden\r\n";
    // Only the start of the log is compared; the first line is written once Logging=True has been
    // read, which is why the earlier banner lines are missing from it.
    EXPECT_EQ(h.log().substr(0, expected.size()), expected);
}

// HideKey=72 names the key the probe is asked about; the probe records every key asked and reports
// the shared down flag.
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
    // Advancing 1199 ms and then 1 ms shows that the first poll falls exactly at 1200 ms after
    // hiding.
    h.clock.advance(1199);
    EXPECT_TRUE(asked.empty());  // the first poll comes 1.2 s after hiding
    h.clock.advance(1);
    EXPECT_EQ(asked, std::vector<uint8_t>{72});
    down = true;
    // Within 100 ms a later poll sees the key down, shows the window and stops timHide, so polling
    // ends once the window is visible.
    h.clock.advance(100);
    EXPECT_EQ(h.desktop.state, WindowState::Normal);
    EXPECT_EQ(h.shown().back(), (Line{{"Window visible", Magenta}}));
    EXPECT_FALSE(h.clock.isEnabled("timHide"));
}

// With no probe set, the hot key cannot be read, so a hidden start minimises the window and
// explains why.
TEST(Startup, WithoutAHotKeyTheWindowIsMinimisedInstead) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=2\r\nGetNews=False\r\n");
    h.bot.Load();
    EXPECT_EQ(h.desktop.state, WindowState::Minimised);
    EXPECT_TRUE(containsInOrder(
        h.shown(),
        {kHotKeyHint,
         {{"The hide hot key is unavailable on this desktop; the window is minimised instead.", Magenta}}}));
}

// RanksFile=True makes each settings load read ranks.txt first, so its line comes before the
// settings line.
TEST(Startup, RanksAreReadWithTheSettingsWhileRanksFileIsOn) {
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\nRanksFile=True\r\n");
    h.dir.write("ranks.txt", "{Peon|20|C|False|Hi}\r\n");
    h.bot.Load();
    const Line loaded{{"Bot settings loaded!", Silver}};
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"Ranks file loaded (1 ranks)", Silver}}, loaded}));

    // When reloaded with RanksFile=False, no line at all may mention ranks, which shows the file
    // is skipped and not merely left quiet.
    h.dir.write("settings.ini", "[Options]\r\nRanksFile=False\r\n");
    h.view.lines.clear();
    h.bot.mnuReloadAll();
    EXPECT_TRUE(containsInOrder(h.shown(), {loaded}));
    for (const std::string& text : h.view.texts()) EXPECT_EQ(text.find("Ranks"), std::string::npos) << text;

    // ranks.txt is removed while the switch is on again, so the reload reports the missing file in
    // orange.
    std::filesystem::remove(h.dir.path() / "ranks.txt");
    h.dir.write("settings.ini", "[Options]\r\nRanksFile=True\r\n");
    h.view.lines.clear();
    h.bot.mnuReloadAll();
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"No Ranks.txt File Found", Orange}}, loaded}));
}

// The profile is written twice; only the second content, which adds usebnls=True, is there when
// Load runs.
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
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"Config file loaded (profiles\\Main.ini)", Silver}},
                                            {{"Attempting to connect...", Yellow}}}));
    // usebnls=True routes the connection attempt through the BNLS socket to its fixed host instead
    // of opening the chat socket first.
    EXPECT_EQ(h.bnls.connectCount(), 1);
    EXPECT_EQ(h.bnls.host(), "bnls.quarvel.net");
    EXPECT_TRUE(h.clock.isEnabled("Timer1"));
    EXPECT_EQ(h.clock.intervalOf("Timer1"), 20000u);  // the watchdog of the attempt
}

// Records every lifecycle step it sees, with the save mode.
struct RecordingModule : Module {
    std::vector<std::string> seen;
    void load() override { seen.push_back("load"); }
    void connected() override { seen.push_back("connected"); }
    void disconnected() override { seen.push_back("disconnected"); }
    void stop() override { seen.push_back("stop"); }
    void save(const SaveMode& m) override {
        std::string what = m.kind == SaveKind::Explicit ? "save" : m.kind == SaveKind::Exit ? "exit" : "auto";
        if (m.covers(StoredFile::Users) && m.kind == SaveKind::Autosave) what += " users";
        seen.push_back(what);
    }
};

// Six minute ticks: the first runs while disconnected, the next five run while connected.
TEST(Timers, MinuteTickSendsKeepAliveAndTurnsTheAutosaveCycle) {
    RecordingModule rec;
    BotHarness h({&rec});
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\n");
    h.bot.Load();
    h.bot.onMainWindowShown();
    const size_t linesBefore = h.view.lines.size();
    h.clock.advance(60000);
    EXPECT_TRUE(h.bnet.sent().empty());  // nothing goes out while disconnected
    h.bnet.setState(SocketState::Connected);
    h.clock.advance(5 * 60000);
    // Each of the five connected minutes sends the same 4-byte packet, and the disconnected minute
    // sends nothing.
    EXPECT_EQ(h.bnet.sent(), std::vector<std::string>(5, std::string("\xFF\x00\x04\x00", 4)));
    // After load, the six ticks yield four autosaves, only the first of which includes the users
    // file.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"load", "auto users", "auto", "auto", "auto"}));
    EXPECT_EQ(h.view.lines.size(), linesBefore);  // autosaves are quiet
}

// Connecting and then disconnecting twice must deliver a single disconnected event, so modules
// never see a session end twice.
TEST(Modules, AnEndedSessionReachesEveryModuleOnce) {
    RecordingModule rec;
    BotHarness h({&rec});
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    h.dir.write("profiles/Main.ini", std::string(kValidProfile) + "usebnls=True\r\n");
    h.bot.Load();
    h.bot.onMainWindowShown();
    rec.seen.clear();
    h.bot.mnuConnect();
    EXPECT_EQ(h.bnls.connectCount(), 1);
    h.bot.mnuDisconnect();
    h.bot.mnuDisconnect();
    EXPECT_EQ(rec.seen, std::vector<std::string>{"disconnected"});
}

// shutdown is called twice; the second call must not save or stop again, so the modules see
// exactly exit then stop.
TEST(Shutdown, WritesTheFooterAndSavesEverythingOnce) {
    RecordingModule rec;
    BotHarness h({&rec});
    h.dir.write("settings.ini", "[Options]\r\nLogging=True\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    h.dir.write("profiles/Main.ini", kValidProfile);
    h.bot.Load();
    h.bot.onMainWindowShown();
    rec.seen.clear();
    h.bot.shutdown();
    h.bot.shutdown();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"exit", "stop"}));
    EXPECT_NE(
        h.log().find(
            "\r\n\r\n\r\n----\r\n--[14:03:22] Quarvel Program Quit...\r\n[14:03:22]Bot settings saved!"),
        std::string::npos);
    // The settings file is rewritten on exit and gains an Ops password entry that the test file
    // did not contain.
    EXPECT_NE(h.dir.read("settings.ini").value_or("").find("Password=tulip"), std::string::npos);
    EXPECT_EQ(h.dir.read("profiles/Main.ini"), kValidProfile);  // nothing changed, nothing rewritten
    EXPECT_EQ(h.shown().back(), (Line{{"Profile saved (Main.ini)", Silver}}));
}

// Each case starts with Other.ini on disk but not named in the settings, and saving must neither
// switch to it, create a default profile nor create the missing one.
TEST(Shutdown, SaveNeverSwitchesOrInventsAProfile) {
    struct Case {
        const char* name;
        const char* settings;
    };
    const Case cases[] = {
        {"settings name a missing profile", "[Options]\r\nGetNews=False\r\nProfile=Gone.ini\r\n"},
        {"no profile at all", "[Options]\r\nGetNews=False\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotHarness h;
        h.dir.write("settings.ini", c.settings);
        h.dir.write("profiles/Other.ini", kValidProfile);
        h.bot.Load();
        h.bot.onMainWindowShown();
        const std::string usernameBefore = h.bot.config().username;
        h.bot.mnuSaveAll();
        h.bot.shutdown();
        // Saving does not reload the account, so the username read at startup is still the one in
        // use.
        EXPECT_EQ(h.bot.config().username, usernameBefore);  // the running bot keeps its account
        EXPECT_FALSE(h.dir.exists("profiles/Quarvel.ini"));
        EXPECT_FALSE(h.dir.exists("profiles/Gone.ini"));
        EXPECT_EQ(h.dir.read("profiles/Other.ini"), kValidProfile);
    }
}

// Over-long and unparseable profile values are cut or read leniently in memory, but no automatic
// or explicit save may write that reading back to the file.
TEST(Shutdown, AutomaticSavesKeepTheProfileAsTheOwnerWroteIt) {
    const std::string longValue(100000, 'w');
    const std::string profile = "[Config]\r\nusername=bob\r\npassword=" + longValue +
                                "\r\ncdkey=1234567890123\r\nproduct=px3w\r\nserver=" + longValue +
                                "\r\nplug=sometimes\r\nautoconnect=perhaps\r\nusebnls=yes please\r\n"
                                "home=  \"" +
                                longValue + "\"  \r\n";
    BotHarness h;
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nProfile=Main.ini\r\n");
    h.dir.write("profiles/Main.ini", profile);
    h.bot.Load();
    h.bot.onMainWindowShown();
    // 100000 characters become 254 in the running config, while the file keeps all of them.
    EXPECT_EQ(h.bot.config().password.size(), 254u);  // what the program uses is cut
    h.bot.mnuSaveAll();
    h.clock.advance(10 * 60000);
    h.bot.windowClosed();  // SIGTERM closes the window
    EXPECT_EQ(h.dir.read("profiles/Main.ini"), profile);
}

// GreetMsg is cut to 254 in memory, yet the save writes the 1000-character value, keeps the
// unknown Own section whole and still raises FontSize 4 to 10.
TEST(Shutdown, ALongSettingSurvivesTheSaveWhole) {
    const std::string greet(1000, 'g');
    BotHarness h;
    h.dir.write("settings.ini", "[GreetIdle]\r\nGreetMsg=" + greet +
                                    "\r\n[Own]\r\nNote=" + std::string(600, 'n') +
                                    "\r\n[Options]\r\nGetNews=False\r\nFontSize=4\r\n");
    h.bot.Load();
    EXPECT_EQ(h.bot.settings().GreetMsg.size(), 254u);
    h.bot.mnuSaveAll();
    const std::string saved = h.dir.read("settings.ini").value_or("");
    EXPECT_NE(saved.find("GreetMsg=" + greet + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Note=" + std::string(600, 'n') + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("FontSize=10\r\n"), std::string::npos);  // the documented normalisation stays
}

// A second Bot is built on the harness ports but pointed at a folder that does not exist, so the
// write check fails on any account.
TEST(Startup, AFolderThatCannotBeWrittenIsAlsoReportedOnStandardError) {
    BotHarness h;
    // A folder that is not there cannot be written, even by root.
    const std::filesystem::path folder = h.dir.path() / "not-there";
    Bot bot(BotPorts{h.clock, h.clock, h.view, h.desktop, h.http, h.bnet, h.bnls, h.hostLookup, h.roster,
                     h.errors, h.scripts},
            folder);
    bot.Load();
    const std::string notice =
        "The bot folder " + folder.string() + " is not writable: settings, lists and logs cannot be saved.";
    // The standard error line carries the same text as the console notice, with a program name
    // prefix and a newline.
    EXPECT_EQ(h.errors.str(), "quarvel: " + notice + "\n");
    EXPECT_TRUE(containsInOrder(h.shown(), {kContact, {{notice, Orange}}, kHotKeyHint}));
}

// A hidden window can still be closed, and closing it ends the program with the quit footer
// logged.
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

// The failing module throws each second; the recording module placed after it shows that the
// others keep running.
TEST(Shutdown, AFailingModuleIsReportedAndTheThirdFailureSavesAndEnds) {
    struct Failing : Module {
        void everySecond() override { throw std::runtime_error("roster index out of range"); }
    } failing;
    RecordingModule rec;
    // ModuleFaults::Report catches module exceptions and prints them instead of letting them
    // escape.
    BotHarness h({&failing, &rec}, {}, nullptr, nullptr, ModuleFaults::Report);  // as the program runs, in every build
    h.dir.write("settings.ini", "[Options]\r\nLogging=True\r\nGetNews=False\r\n");
    h.bot.Load();
    rec.seen.clear();
    // Two seconds give two failures, which are reported in orange but end nothing.
    h.clock.advance(2000);
    EXPECT_EQ(h.desktop.ended, 0);
    EXPECT_EQ(h.shown().back(), (Line{{",;Error #5 roster index out of range;,", Orange}}));
    // The third failure saves everything with the exit kind, stops the modules and ends the
    // program.
    h.clock.advance(1000);
    EXPECT_EQ(h.desktop.ended, 1);
    EXPECT_EQ(rec.seen,
              (std::vector<std::string>{"exit", "stop"}));  // the others still ran, then all was saved
    EXPECT_NE(h.log().find("Quarvel Program Quit..."), std::string::npos);
    rec.seen.clear();
    // After the exit save, the idle and queue timers are off, so six more minutes bring no tick,
    // failure or autosave.
    h.clock.advance(6 * 60000);  // nothing ticks, fails or saves after the exit save
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_EQ(h.desktop.ended, 1);
    EXPECT_FALSE(h.clock.isEnabled("IdleTimer"));
    EXPECT_FALSE(h.clock.isEnabled("TimerQ"));
}

// logoutSave saves with the exit kind but does not stop modules or end, so a cancelled logout
// leaves the bot running.
TEST(Shutdown, ALogoutSavesButACancelledOneLeavesTheBotRunning) {
    RecordingModule rec;
    BotHarness h({&rec});
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\n");
    h.bot.Load();
    rec.seen.clear();
    h.bot.logoutSave();
    EXPECT_EQ(rec.seen, std::vector<std::string>{"exit"});
    h.bot.windowClosed();  // the logout went ahead after all, or the owner closes later
    // A close after the logout save saves again and then stops, which gives two exit entries.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"exit", "exit", "stop"}));
    EXPECT_EQ(h.desktop.ended, 1);
}

// mnuQuit closes the connected chat socket once before ending the program.
TEST(Shutdown, QuitClosesTheChatSocketFirst) {
    BotHarness h;
    h.bnet.setState(SocketState::Connected);
    h.bot.mnuQuit();
    EXPECT_EQ(h.bnet.closeCount(), 1);
    EXPECT_EQ(h.desktop.ended, 1);
}

TEST(Reload, ReadsSettingsAndProfileAgain) {
    RecordingModule rec;
    BotHarness h({&rec});
    h.dir.write("settings.ini", "[Options]\r\nGetNews=False\r\n");
    h.bot.Load();
    // The reload reads a settings file that now names P.ini and sets an Ops password.
    h.dir.write("settings.ini", "[Options]\r\nProfile=P.ini\r\n[Ops]\r\nPassword=newpass\r\n");
    h.dir.write("profiles/P.ini",
                "[Config]\r\nusername=u\r\npassword=p\r\ncdkey=k\r\nproduct=PX3W\r\nserver=s\r\n");
    rec.seen.clear();
    h.bot.mnuReloadAll();
    EXPECT_EQ(h.bot.settings().Password, "newpass");
    EXPECT_EQ(h.bot.config().username, "u");
    // A reload calls load on modules and nothing else: no save, stop or disconnect.
    EXPECT_EQ(rec.seen, std::vector<std::string>{"load"});
    // A users file written after the first reload is picked up by the next one and reported with
    // its count.
    h.dir.write("users.txt", "\"u\",100,\"\",\"\"\r\n");
    h.bot.mnuReloadAll();
    EXPECT_TRUE(containsInOrder(h.shown(), {{{"Config file loaded (profiles\\P.ini)", Silver}},
                                            {{"Users file loaded (1 users)", Silver}}}));
}

// Each toggle flips the chat mode once and passes it to the desktop, starting from on and going to
// off, and prints no line.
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
