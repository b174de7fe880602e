/*
 * Tests the options form. optionsFieldsFrom turns BotSettings into the window's text and check
 * fields. readOptionsFields parses them back, refusing numbers that do not fit with an orange
 * line. saveOptions reads the fields, writes settings.ini through Settings and reports.
 * OptionsHarness builds IniFiles and Settings on the harness's folder and counts calls to the rank
 * callback, so a save's file and side effects can both be checked.
 */
#include "core/options_form.h"

#include <gtest/gtest.h>

#include <functional>

#include "console_harness.h"
#include "core/settings_file.h"

namespace quarvel::test {
namespace {

using namespace colors;

struct OptionsHarness : ConsoleHarness {
    IniFiles ini{folder};
    Settings settingsFile{settings, folder, ini, console, desktop};
    int ranksApplied = 0;

    // The lambda stands for applying ranks, so the tests can count how often saveOptions calls it.
    void save(const OptionsFields& fields) {
        saveOptions(fields, settings, settingsFile, console, [this] { ++ranksApplied; });
    }
    // The lines written, without the empty one a cleared view starts with.
    std::vector<Line> shown() const {
        std::vector<Line> lines = view.linesWithoutStamps();
        std::erase_if(lines, [](const Line& l) { return l.empty(); });
        return lines;
    }
};

// Settings unlike the defaults in every shown value.
BotSettings unusualSettings() {
    BotSettings s;
    s.Logging = true;
    s.ChatWindow = false;
    s.FloodFilterDelay = 350;
    s.CommandMode = 1;
    s.SpamBan = false;
    s.FastTalkBan = false;
    s.RejoinBan = false;
    s.MassLoadBan = false;
    s.IPBan = true;
    s.IgnoreGuests = true;
    s.BotBan = true;
    s.SmartBan = false;
    s.RepeatBan = 2;
    s.AutoSafeTag = "Qv";
    s.LevelBan = 3;
    s.LevelKick = 5;
    s.LevelMessage = "Come back at level 5";
    s.AutoClanRank = true;
    s.ClanRankChange = true;
    s.DisClan = false;
    s.RanksFile = true;
    s.FilterColor = 2;
    s.GetNews = false;
    s.VBScripting = true;
    s.LoadLower = 18;
    s.LoadUpper = 40;
    s.BNLSServer = "localhost";
    s.JoinLeaveMsg = false;
    s.UseMilli = true;
    s.IdleOn = true;
    s.IdleTime = 90000;
    s.IdleMsg = "Quarvel ^V - ^T";
    s.GreetOn = false;
    s.GreetMsg = "Welcome ^U";
    s.LastSeenEnabled = false;
    s.ReqAccess = 30;
    s.MaxUsers = 75;
    s.Autosave = false;
    return s;
}

// Numbers are shown as text and IdleTime as minutes: 90000 ms / 60000 gives "1.5". The loop shows
// trailing zeros dropped and at most twelve decimals, so 1 ms becomes 0.000016666667.
TEST(OptionsFields, ShowEverySettingAsTheWindowDoes) {
    const OptionsFields f = optionsFieldsFrom(unusualSettings());
    EXPECT_TRUE(f.Logging);
    EXPECT_FALSE(f.ChatWindow);
    EXPECT_EQ(f.CommandMode, 1);
    EXPECT_EQ(f.RepeatBan, 2);
    EXPECT_EQ(f.FilterColor, 2);
    EXPECT_EQ(f.FloodFilterDelay, "350");
    EXPECT_EQ(f.LevelBan, "3");
    EXPECT_EQ(f.LevelKick, "5");
    EXPECT_EQ(f.LoadLower, "18");
    EXPECT_EQ(f.LoadUpper, "40");
    EXPECT_EQ(f.IdleTime, "1.5");
    EXPECT_EQ(f.ReqAccess, "30");
    EXPECT_EQ(f.MaxUsers, "75");
    EXPECT_EQ(f.LevelMessage, "Come back at level 5");
    EXPECT_EQ(f.BNLSServer, "localhost");
    EXPECT_FALSE(f.LastSeenEnabled);

    BotSettings minutes;
    for (const auto& [ms, shown] : std::vector<std::pair<int32_t, std::string>>{
             {60000, "1"}, {0, "0"}, {100000, "1.666666666667"}, {30, "0.0005"}, {1, "0.000016666667"}}) {
        minutes.IdleTime = ms;
        EXPECT_EQ(optionsFieldsFrom(minutes).IdleTime, shown) << ms;
    }
}

// Saving fields made from the settings must leave settings.ini byte for byte the same, including a
// key and a comment the form does not know. It must also keep IdleTime despite the rounded minutes
// text and keep CommandMode 7. It must not change the chat mode or apply ranks.
TEST(OptionsFields, SavedUnchangedTheFileKeepsEveryValue) {
    OptionsHarness h;
    h.settings = unusualSettings();
    h.settings.IdleTime = 100000;  // shown as 1.66666666666667 minutes
    h.settings.CommandMode = 7;    // no button stands for it
    h.settings.ChatWindow = true;  // the console shows nothing in ops-only mode
    h.dir.write("settings.ini", "[Options]\r\nHideKey=72\r\n; the owner's note\r\n");
    h.settingsFile.SaveSettings();
    const std::string before = *h.dir.read("settings.ini");
    // Cleared so that shown holds only what the save prints.
    h.view.lines.clear();

    h.save(optionsFieldsFrom(h.settings));
    EXPECT_EQ(*h.dir.read("settings.ini"), before);
    EXPECT_EQ(h.settings.IdleTime, 100000);
    EXPECT_EQ(h.settings.CommandMode, 7);
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"Bot settings saved!", Silver}}}));
    EXPECT_TRUE(h.desktop.chatModes.empty());
    EXPECT_EQ(h.ranksApplied, 0);
}

// Each field's text, what its setting becomes, and the orange line of a value that does not fit.
TEST(OptionsFields, NumbersReadBack) {
    struct Row {
        const char* name;
        // Pointer to the field under test, assigned through fields.*row.field.
        std::string OptionsFields::*field;
        std::string text;
        std::function<long(const BotSettings&)> setting;
        long expected;
        std::string refused;  // the orange line, empty when the value is taken
    };
    const auto idle = [](const BotSettings& s) { return long{s.IdleTime}; };
    const auto access = [](const BotSettings& s) { return long{s.ReqAccess}; };
    const auto upper = [](const BotSettings& s) { return long{s.LoadUpper}; };
    const auto lower = [](const BotSettings& s) { return long{s.LoadLower}; };
    const auto users = [](const BotSettings& s) { return long{s.MaxUsers}; };
    const auto kick = [](const BotSettings& s) { return long{s.LevelKick}; };
    const auto flood = [](const BotSettings& s) { return long{s.FloodFilterDelay}; };
    using F = OptionsFields;
    // Worked rows: " 2 mins" reads its leading number, and 2 × 60000 = 120000. 40000 minutes is
    // 2.4e9 ms, past int32_t, so the 60000 default stays. ReqAccess cuts 20.9 to 20, while
    // MaxUsers rounds halves to even. 32768 is one past 32767, and load bounds must lie in 0 to
    // 255.
    const Row rows[] = {
        {"idle time without a number", &F::IdleTime, "abc", idle, 0, ""},
        {"idle time of an empty field", &F::IdleTime, "", idle, 0, ""},
        {"idle time in minutes", &F::IdleTime, "1.5", idle, 90000, ""},
        {"idle time with trailing text", &F::IdleTime, " 2 mins", idle, 120000, ""},
        {"idle time beyond a long", &F::IdleTime, "40000", idle, 60000,
         "Options: '40000' does not fit IdleTime; kept at 60000"},
        {"access with text after it", &F::ReqAccess, "70abc", access, 70, ""},
        {"access keeps the whole part", &F::ReqAccess, "20.9", access, 20, ""},
        {"access beyond an integer", &F::ReqAccess, "32768", access, 20,
         "Options: '32768' does not fit ReqAccess; kept at 20"},
        {"half rounds to even, down", &F::MaxUsers, "2.5", users, 2, ""},
        {"half rounds to even, up", &F::MaxUsers, "3.5", users, 4, ""},
        {"negative level", &F::LevelKick, "-3", kick, -3, ""},
        {"load bound at a byte's end", &F::LoadUpper, "255", upper, 255, ""},
        {"load bound above a byte", &F::LoadUpper, "256", upper, 0,
         "Options: '256' does not fit LoadUpper; kept at 0"},
        {"negative load bound", &F::LoadLower, "-1", lower, 0,
         "Options: '-1' does not fit LoadLower; kept at 0"},
        {"a wall of digits", &F::FloodFilterDelay, std::string(400, '9'), flood, 200,
         "Options: '" + std::string(400, '9') + "' does not fit FloodFilterDelay; kept at 200"},
    };
    // Each row starts from default settings, so a refusal line reports the default as the value
    // kept.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OptionsHarness h;
        OptionsFields fields = optionsFieldsFrom(h.settings);
        fields.*row.field = row.text;
        readOptionsFields(fields, h.settings, h.console);
        EXPECT_EQ(row.setting(h.settings), row.expected);
        if (row.refused.empty())
            EXPECT_TRUE(h.shown().empty());
        else
            EXPECT_EQ(h.shown(), (std::vector<Line>{{{row.refused, Orange}}}));
    }
}

// LoadUpper 300 is refused and stays 0 in memory and in the file, while MaxUsers 50 is still
// written. The refusal adds nothing to the fatal count.
TEST(OptionsFields, ARefusedValueIsNeverStoredAndTheRestIsSaved) {
    OptionsHarness h;
    h.dir.write("settings.ini", "");
    OptionsFields fields = optionsFieldsFrom(h.settings);
    fields.LoadUpper = "300";
    fields.MaxUsers = "50";
    h.save(fields);
    EXPECT_EQ(h.settings.LoadUpper, 0);
    EXPECT_EQ(h.ini.ReadIniValue("Ops", "LoadUpper", "settings.ini"), "0");
    EXPECT_EQ(h.ini.ReadIniValue("LastSeen", "MaxUsers", "settings.ini"), "50");
    EXPECT_EQ(h.shown(), (std::vector<Line>{{{"Options: '300' does not fit LoadUpper; kept at 0", Orange}},
                                            {{"Bot settings saved!", Silver}}}));
    EXPECT_EQ(h.console.fatalErrorCount(), 0);
}

// The chat mode is sent to the desktop only when ChatWindow changes, so the second save, with it
// still false, adds nothing. Ranks are applied whenever RanksFile changes, in either direction,
// and it is written as True.
TEST(OptionsFields, ChatModeAndRanksFollowOnlyAChange) {
    OptionsHarness h;
    h.dir.write("settings.ini", "");
    OptionsFields fields = optionsFieldsFrom(h.settings);
    fields.ChatWindow = false;
    h.save(fields);
    EXPECT_EQ(h.desktop.chatModes, std::vector<bool>{false});
    EXPECT_EQ(h.ranksApplied, 0);

    fields.RanksFile = true;
    h.save(fields);
    EXPECT_EQ(h.desktop.chatModes, std::vector<bool>{false});
    EXPECT_EQ(h.ranksApplied, 1);
    EXPECT_EQ(h.ini.ReadIniValue("Options", "RanksFile", "settings.ini"), "True");

    fields.RanksFile = false;
    fields.ChatWindow = true;
    h.save(fields);
    EXPECT_EQ(h.desktop.chatModes, (std::vector<bool>{false, true}));
    EXPECT_EQ(h.ranksApplied, 2);
}

}  // namespace
}  // namespace quarvel::test
