// The profile window and the options window as the owner sees them, with realistic profiles and settings,
// saved as <build>/screenshots/profile_window.png and options_window.png.
#include <QTest>

#include "../core/profile_harness.h"
#include "core/options_form.h"
#include "screenshot.h"
#include "ui/options_window.h"
#include "ui/profile_window.h"

// Each slot builds a window from test data and passes it to saveScreenshot, whose false result
// fails the test.
class DialogsScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void profileWindow() {
        quarvel::test::ProfileHarness f;
        // Three profile files with different amounts of data: the first has every key, the others
        // only a few, so the list shows both full and sparse profiles.
        f.dir.write("profiles/Op Bot.ini",
                    "[Config]\r\nusername=QuarvelOp\r\npassword=hunter22\r\ncdkey=4962-5TRD-KEG9-8VHW\r\n"
                    "expkey=\r\nproduct=PXES\r\nserver=192.0.2.14\r\nplug=False\r\ntrigger=!\r\n"
                    "home=Op Quarvel\r\nautoconnect=True\r\nusebnls=True\r\n");
        f.dir.write("profiles/Clan Keeper.ini",
                    "[Config]\r\nusername=KeeperOfQv\r\npassword=pw\r\ncdkey=K\r\nproduct=PX3W\r\n");
        f.dir.write("profiles/Ladder Watch.ini", "[Config]\r\nusername=Watcher\r\nproduct=VD2D\r\n");
        // The selected profile is named by the file name of one of the profiles written above,
        // including ".ini".
        f.settings.Profile = "Op Bot.ini";
        f.settings.FontSize = 9;
        // Runs after the files and settings are in place, so the profiles read them.
        f.profiles.reloadConfig();
        quarvel::ui::ProfileWindowActions actions;
        // The window gets its data through the open action, which asks the harness's profiles for
        // the window's contents.
        actions.open = [&f] { return f.profiles.openWindow(); };
        quarvel::ui::ProfileWindow window(actions);
        QVERIFY(quarvel::test::saveScreenshot(window, "profile_window"));
    }

    void optionsWindow() {
        // Many settings are filled in, including texts with caret codes, so the picture shows the
        // options window with values in its fields.
        quarvel::BotSettings s;
        s.Logging = true;
        s.CommandMode = 2;
        s.RepeatBan = 1;
        s.IPBan = true;
        s.BotBan = true;
        s.AutoSafeTag = "Qv";
        s.LevelBan = 2;
        s.LevelKick = 5;
        s.LevelMessage = "Level 5 and up, please";
        s.AutoClanRank = true;
        s.RanksFile = true;
        s.LoadLower = 18;
        s.LoadUpper = 40;
        s.IdleOn = true;
        s.IdleTime = 90000;
        s.IdleMsg = "/me is ^B ^V - ops kept for ^C since ^T";
        s.GreetMsg = "Welcome to ^C, ^U! (^G, ^P ms)";
        s.ReqAccess = 20;
        s.MaxUsers = 50;
        // optionsFieldsFrom turns the settings into the form's fields; the second argument is left
        // empty.
        quarvel::ui::OptionsWindow window(quarvel::optionsFieldsFrom(s), {});
        QVERIFY(quarvel::test::saveScreenshot(window, "options_window"));
    }
};

QTEST_MAIN(DialogsScreenshotTest)
#include "dialogs_screenshot_test.moc"
