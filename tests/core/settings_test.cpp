/*
 * Exercises loading and saving settings.ini through Settings. Each test uses a SettingsHarness,
 * which adds an ini reader and a Settings object to the console harness's folder, view and
 * desktop. load writes the given text as settings.ini and calls LoadSettings. Checks then read
 * BotSettings fields, the shown lines without stamps, and the font sizes and chat modes passed to
 * the desktop. Save tests read the written file back in a second harness to prove the values
 * return.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "console_harness.h"
#include "core/settings_file.h"

namespace quarvel::test {
namespace {

using namespace colors;

// file is built from ini, and members are built in declaration order, so ini must be declared
// first.
struct SettingsHarness : ConsoleHarness {
    IniFiles ini{folder};
    Settings file{settings, folder, ini, console, desktop};

    void load(std::string_view contents) {
        dir.write("settings.ini", contents);
        file.LoadSettings();
    }
};

TEST(LoadSettings, MissingFileKeepsDefaultsAndSaysSo) {
    SettingsHarness h;
    h.file.LoadSettings();
    // With no file, the defaults remain and one orange line reports it, quoting 53 and "File not
    // found".
    EXPECT_EQ(h.view.linesWithoutStamps(),
              (std::vector<Line>{{{"<!!!NO SETTINGS FILE FOUND!!!!>53: File not found", Orange}}}));
    EXPECT_EQ(h.settings.Password, "tulip");
}

TEST(LoadSettings, EmptyFileKeepsEveryDefault) {
    SettingsHarness h;
    h.load("");
    BotSettings defaults;
    defaults.FontSize = 8;
    EXPECT_EQ(h.settings.Password, defaults.Password);
    EXPECT_EQ(h.settings.IdleTime, 60000);
    EXPECT_EQ(h.settings.HideKey, 48);
    EXPECT_TRUE(h.settings.IdleMsg.empty());
    EXPECT_EQ(h.settings.BNLSServer, kDefaultBnlsServer);
    EXPECT_EQ(h.view.linesWithoutStamps(), (std::vector<Line>{{{"Bot settings loaded!", Silver}}}));
    // An empty file only shows the loaded notice. No font size is applied because the size did not
    // change.
    EXPECT_TRUE(h.desktop.fontSizes.empty());
}

TEST(LoadSettings, Conversions) {
    struct Case {
        const char* line;
        std::function<bool(const BotSettings&)> holds;
    };
    // FontSize 4 becomes 10 while 12 stays. HideKey 7 becomes 55, 72 stays and 300 falls back to
    // 48. VerByte is read as hex, so CF gives 207, and empty or bad text gives 0. Booleans accept
    // yes, 0 and FALSE, with section and key names matched in any case. PassDelay 256 and -1 both
    // give 15, RepeatBan 99999999 gives 1, and an empty IdleTime or NewsServer1 keeps its default.
    const Case cases[] = {
        {"[Options]\r\nFontSize=4", [](const BotSettings& s) { return s.FontSize == 10; }},
        {"[Options]\r\nFontSize=12", [](const BotSettings& s) { return s.FontSize == 12; }},
        {"[Options]\r\nHideKey=7", [](const BotSettings& s) { return s.HideKey == 55; }},
        {"[Options]\r\nHideKey=72", [](const BotSettings& s) { return s.HideKey == 72; }},
        {"[Options]\r\nHideKey=300", [](const BotSettings& s) { return s.HideKey == 48; }},
        {"[Options]\r\nVerByte=CF", [](const BotSettings& s) { return s.VerByte == 207; }},
        {"[Options]\r\nVerByte=", [](const BotSettings& s) { return s.VerByte == 0; }},
        {"[Options]\r\nVerByte=XYZ", [](const BotSettings& s) { return s.VerByte == 0; }},
        {"[Ops]\r\nSpamBan=yes", [](const BotSettings& s) { return s.SpamBan; }},
        {"[Ops]\r\nSpamBan=0", [](const BotSettings& s) { return !s.SpamBan; }},
        {"[ops]\r\nspamban=FALSE", [](const BotSettings& s) { return !s.SpamBan; }},
        {"[Ops]\r\nPassDelay=256", [](const BotSettings& s) { return s.PassDelay == 15; }},
        {"[Ops]\r\nPassDelay=-1", [](const BotSettings& s) { return s.PassDelay == 15; }},
        {"[Ops]\r\nRepeatBan=99999999", [](const BotSettings& s) { return s.RepeatBan == 1; }},
        {"[Options]\r\nProxyPort=1080", [](const BotSettings& s) { return s.ProxyPort == 1080; }},
        {"[GreetIdle]\r\nIdleTime=", [](const BotSettings& s) { return s.IdleTime == 60000; }},
        {"[GreetIdle]\r\nIdleOn?=True\r\nGreetMsg=Hi %user%",
         [](const BotSettings& s) { return s.IdleOn && s.GreetMsg == "Hi %user%"; }},
        {"[LastSeen]\r\nEnabled=False\r\nMaxUsers=5",
         [](const BotSettings& s) { return !s.LastSeenEnabled && s.MaxUsers == 5; }},
        {"[Options]\r\nNewsServer1=\r\nNewsServer2=http://x/",
         [](const BotSettings& s) {
             return s.NewsServer1 == kDefaultNewsServer1 && s.NewsServer2 == "http://x/";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SettingsHarness h;
        h.load(c.line);
        EXPECT_TRUE(c.holds(h.settings));
    }
}

TEST(LoadSettings, FontSizeIsAppliedOnlyWhenItChanges) {
    SettingsHarness h;
    h.load("[Options]\r\nFontSize=12\r\n");
    EXPECT_EQ(h.desktop.fontSizes, std::vector<int>{12});
    EXPECT_EQ(h.view.fontSize, 12);
    // Loading the same size of 12 again adds nothing to fontSizes.
    h.file.LoadSettings();  // same size again: nothing to apply
    EXPECT_EQ(h.desktop.fontSizes, std::vector<int>{12});
}

TEST(LoadSettings, ReloadKeepsWhatTheFileLacksButEmptiesMissingMessages) {
    SettingsHarness h;
    h.load("[Ops]\r\nPassword=first\r\n[GreetIdle]\r\nGreetMsg=hello\r\nIdleMsg=idle\r\n");
    EXPECT_EQ(h.settings.GreetMsg, "hello");
    h.settings.SpamBan = false;
    // A second load keeps Password and the SpamBan set in code, since the file lacks those keys.
    // GreetMsg and IdleMsg become empty when absent.
    h.load("[Ops]\r\n");
    EXPECT_EQ(h.settings.Password, "first");
    EXPECT_FALSE(h.settings.SpamBan);
    EXPECT_EQ(h.settings.GreetMsg, "");
    EXPECT_EQ(h.settings.IdleMsg, "");
}

TEST(LoadSettings, OpsOnlyModeWhenTheChatWindowIsOff) {
    SettingsHarness h;
    h.load("[Options]\r\nChatWindow=False\r\n");
    // ChatWindow=False passes false to the desktop's chat mode.
    EXPECT_EQ(h.desktop.chatModes, std::vector<bool>{false});
    EXPECT_TRUE(h.view.lines.empty());  // the view is emptied after "Bot settings loaded!"
}

TEST(SaveSettings, RoundTripKeepsUnwrittenKeysAndUnknownLines) {
    SettingsHarness h;
    h.dir.write("settings.ini",
                "[Options]\r\nUseProxy=True\r\nStartStatus=1\r\nHideKey=72\r\nProxy=proxy.example\r\n"
                "ProxyPort=1080\r\nAccessCommandLevel=70\r\nVerByte=CF\r\nWinampPath=/usr/bin/player\r\n"
                "MyOwnKey=kept\r\n; my note\r\n[Mine]\r\nx=y\r\n");
    h.file.LoadSettings();
    h.settings.Password = "s3cret";
    h.settings.IdleMsg = "idle text";
    h.settings.FilterColor = 2;
    h.settings.LevelBan = -3;
    h.settings.FloodFilterDelay = 123456;
    h.file.SaveSettings();
    EXPECT_EQ(h.view.texts().back(), "Bot settings saved!");

    const std::string saved = h.dir.read("settings.ini").value_or("");
    // Keys that Settings does not change, a comment and an unknown section all survive the save.
    for (const char* kept : {"UseProxy=True", "StartStatus=1", "HideKey=72", "Proxy=proxy.example",
                             "ProxyPort=1080", "AccessCommandLevel=70", "VerByte=CF",
                             "WinampPath=/usr/bin/player", "MyOwnKey=kept", "; my note", "[Mine]\r\nx=y"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;

    SettingsHarness again;
    again.dir.write("settings.ini", saved);
    again.file.LoadSettings();
    EXPECT_EQ(again.settings.Password, "s3cret");
    EXPECT_EQ(again.settings.IdleMsg, "idle text");
    EXPECT_EQ(again.settings.FilterColor, 2);
    EXPECT_EQ(again.settings.LevelBan, -3);
    EXPECT_EQ(again.settings.FloodFilterDelay, 123456);
    EXPECT_EQ(again.settings.ProxyPort, 1080);
    // Exactly 43 keys are written, and entry 18 is Options/FontSize.
    EXPECT_EQ(writtenSettingsKeys().size(), 43u);
    EXPECT_EQ(writtenSettingsKeys()[18],
              (std::pair<std::string_view, std::string_view>{"Options", "FontSize"}));
}

TEST(SaveSettings, AFailedWriteIsNotReportedAsSaved) {
    SettingsHarness h;
    // The write fails, and the last line is the orange error instead of the saved notice.
    std::filesystem::create_directory(h.dir.path() / "settings.ini");  // a folder where the file should be
    h.file.SaveSettings();
    EXPECT_EQ(h.view.linesWithoutStamps().back(),
              (Line{{"Error saving settings.ini: Path/File access error #75", Orange}}));
}

TEST(LoadSettings, JunkAndOverlongValuesKeepDefaults) {
    SettingsHarness h;
    const char head[] = "[Ops]\r\nRepeatBan=\x00\x01\x02\r\nPassword=";
    // Subtracting 1 from sizeof drops the terminator but keeps the embedded NUL bytes.
    std::string junk(head, sizeof head - 1);
    junk +=
        std::string(1000, 'p') + "\r\n\xFF\xFE\xFD\r\n[Options]\r\nFontSize=1e99\r\nFilterColor=7.7.7\r\n";
    h.load(junk);
    // Bad numbers such as 1e99 and 7.7.7 keep their defaults, and the 1000-character password is
    // cut to 254.
    EXPECT_EQ(h.settings.RepeatBan, 1);
    EXPECT_EQ(h.settings.Password, std::string(254, 'p'));
    EXPECT_EQ(h.settings.FontSize, 8);
    EXPECT_EQ(h.settings.FilterColor, 0);
}

}  // namespace
}  // namespace quarvel::test
