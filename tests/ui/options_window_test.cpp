// The options window on the real options rules and settings.ini, in a temporary bot folder.
#include "ui/options_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../core/console_harness.h"
#include "core/ini_file.h"
#include "core/settings.h"

using quarvel::OptionsFields;
using quarvel::ui::OptionsWindow;

namespace {

// Every shown setting away from its default.
constexpr const char* kSettings =
    "[Ops]\r\nRepeatBan=2\r\nSpamBan=False\r\nRejoinBan=False\r\nMassLoadBan=True\r\nIPBan=True\r\n"
    "FastTalkBan=False\r\nIgnoreGuests=True\r\nSmartBan=False\r\nBotBan=True\r\nLoadUpper=40\r\nLoadLower="
    "18\r\n"
    "[GreetIdle]\r\nGreetOn=False\r\nIdleOn?=True\r\nIdleTime=90000\r\nIdleMsg=Quarvel ^V at ^T\r\n"
    "GreetMsg=Hi ^U, welcome to ^C\r\n"
    "[Clan]\r\nAutoSafeTag=Qv\r\nLevelBan=3\r\nLevelKick=5\r\nLevelMessage=Level 5 "
    "please\r\nDisClan=False\r\n"
    "AutoClanRank=True\r\nClanRankChange=True\r\n"
    "[Options]\r\nLogging=True\r\nChatWindow=True\r\nCommandMode=1\r\nJoinLeaveMsg=False\r\nUseMilli=True\r\n"
    "RanksFile=False\r\nGetNews=False\r\nFilterColor=2\r\nVBScripting=True\r\nFloodFilterDelay=350\r\n"
    "BNLSServer=localhost\r\nHideKey=72\r\n"
    "[LastSeen]\r\nEnabled=False\r\nMaxUsers=75\r\nReqAccess=30\r\nAutosave=False\r\n";

// Test fixture built on the console harness. `ini` is declared before `settingsFile` so it is
// constructed first, because `settingsFile` is handed `ini` along with the harness's settings,
// folder, console and desktop.
struct Folder : quarvel::test::ConsoleHarness {
    quarvel::IniFiles ini{folder};
    quarvel::Settings settingsFile{settings, folder, ini, console, desktop};
    // `saves` counts calls to the window's save callback, and `ranksApplied` counts calls to the
    // ranks callback that `saveOptions` receives. Tests compare them to prove that a save, or a
    // rank reload, happened or did not.
    int saves = 0;
    int ranksApplied = 0;

    // Loading and then saving right away normalises `settings.ini` to the bot's own layout. Later
    // tests compare the whole file text before and after a save, and a hand-written file could
    // differ from the rewritten one even when every value matches.
    Folder() {
        dir.write("settings.ini", kSettings);
        settingsFile.LoadSettings();
        settingsFile.SaveSettings();  // the file as the bot writes it
    }
    // Builds a window from the fields in `settings`. Saving counts the call and then runs the real
    // `saveOptions` against the same settings, file and console. The caller owns the returned
    // window.
    OptionsWindow* open(QWidget* owner = nullptr) {
        auto* window = new OptionsWindow(
            quarvel::optionsFieldsFrom(settings),
            [this](const OptionsFields& f) {
                ++saves;
                quarvel::saveOptions(f, settings, settingsFile, console, [this] { ++ranksApplied; });
            },
            owner);
        // Delete-on-close is turned off because the tests hold the window in a `unique_ptr` and
        // still query `isVisible()` after it closes. Qt deleting it on close would leave the
        // pointer dangling and free it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
    std::string file() const { return dir.read("settings.ini").value_or("<none>"); }
    // Reads one key back through the same `IniFiles` the settings object writes with, so the tests
    // check values as the bot would read them.
    std::string key(const char* section, const char* name) const {
        return ini.ReadIniValue(section, name, "settings.ini");
    }
};

// Finds a control by object name. `qFatal` aborts the run when it is missing, so callers may
// dereference the result without a null check.
template <typename T>
T* child(QWidget& window, const QString& name) {
    T* w = window.findChild<T*>(name);
    if (!w) qFatal("no control %s", qPrintable(name));
    return w;
}

// Matches buttons by their exact text, including the `&` mnemonic marker, as in "&Save Settings",
// and returns the first one found. `qFatal` does not return, so falling off the end is not
// reached.
QAbstractButton* captioned(QWidget& window, const QString& caption) {
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->text() == caption) return b;
    qFatal("no button %s", qPrintable(caption));
}

}  // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Each radio button is named after its setting plus the value it stands for. `RepeatBan=2`
    // must therefore select `RepeatBan2` and leave `RepeatBan0` and `RepeatBan1` clear.
    void openingFillsEveryControl() {
        Folder f;
        std::unique_ptr<OptionsWindow> window(f.open());
        QCOMPARE(window->windowTitle(), QString("Quarvel Options"));
        // Option buttons by setting and value: the one of the setting's value is selected.
        const std::pair<const char*, bool> buttons[] = {
            {"Logging1", true},      {"Logging0", false},    {"ChatWindow1", true},   {"ChatWindow0", false},
            {"CommandMode2", false}, {"CommandMode1", true}, {"CommandMode0", false}, {"RepeatBan0", false},
            {"RepeatBan1", false},   {"RepeatBan2", true},   {"FilterColor0", false}, {"FilterColor1", false},
            {"FilterColor2", true},  {"LastSeen1", false},   {"LastSeen0", true}};
        // The name is passed as the failure message so a wrong button is reported by name.
        for (const auto& [name, checked] : buttons)
            QVERIFY2(child<QRadioButton>(*window, name)->isChecked() == checked, name);
        const std::pair<const char*, bool> checks[] = {{"SpamBan", false},
                                                       {"FastTalk Ban", false},
                                                       {"FastRejoin Ban", false},
                                                       {"MassLoad Ban", true},
                                                       {"IPBans", true},
                                                       {"Ignore Guests", true},
                                                       {"Bot Ban", true},
                                                       {"Smart Ban (Recommended)", false},
                                                       {"WC3 Auto-Rank", true},
                                                       {"Update Userlist on Rank Change", true},
                                                       {"Display Clan Messages", false},
                                                       {"Use Ranks.txt File", false},
                                                       {"Get News on Bot Load", false},
                                                       {"Enable VBScripting", true},
                                                       {"Show Join/Leave Messages", false},
                                                       {"Display Milliseconds", true},
                                                       {"Enable Idles", true},
                                                       {"Enable Greets", false},
                                                       {"AutoSave", false}};
        // Check boxes are found by caption rather than object name, so a changed caption fails
        // here.
        for (const auto& [caption, checked] : checks)
            QVERIFY2(captioned(*window, caption)->isChecked() == checked, caption);
        // The idle time is stored as 90000 and shown as 1.5.
        // `savingUnchangedRewritesTheSameValues` checks that it comes back as 90000 after a save.
        const std::pair<const char*, const char*> fields[] = {{"FloodFilterDelay", "350"},
                                                              {"AutoSafeTag", "Qv"},
                                                              {"LevelBan", "3"},
                                                              {"LevelKick", "5"},
                                                              {"LevelMessage", "Level 5 please"},
                                                              {"LoadLower", "18"},
                                                              {"LoadUpper", "40"},
                                                              {"IdleTime", "1.5"},
                                                              {"IdleMsg", "Quarvel ^V at ^T"},
                                                              {"GreetMsg", "Hi ^U, welcome to ^C"},
                                                              {"ReqAccess", "30"},
                                                              {"MaxUsers", "75"}};
        for (const auto& [name, text] : fields)
            QCOMPARE(child<QLineEdit>(*window, name)->text(), QString(text));
        // The BNLS box shows the stored server and holds three entries in all.
        auto* bnls = child<QComboBox>(*window, "BNLSServer");
        QCOMPARE(bnls->currentText(), QString("localhost"));
        QCOMPARE(bnls->count(), 3);
        // Untouched, the window hands back exactly the fields it was built from, which is what
        // lets an unchanged save rewrite identical values.
        QCOMPARE(window->fields(), quarvel::optionsFieldsFrom(f.settings));

        // A sample of the tool tips and frames, spelled as the owner sees them.
        QCOMPARE(captioned(*window, "Ops Only(No Chat)")->toolTip(),
                 QString("Disables chatting/userlist GUI - conserves RAM and processor usage"));
        QCOMPARE(child<QLineEdit>(*window, "LevelKick")->toolTip(),
                 QString("Level Kick(WAR3/FT).  Users kicked 3x will be banned"));
        QCOMPARE(captioned(*window, "Ignore Color Codes")->toolTip(),
                 QString("Disables all color parsing, color codes are displayed but no colors are changed."));
        // Titles are sorted so the comparison does not depend on the order `findChildren` returns
        // frames in.
        QStringList frames;
        for (QGroupBox* g : window->findChildren<QGroupBox*>()) frames << g->title();
        frames.sort();
        QCOMPARE(frames, QStringList({"Advanced", "Bot Commands Mode", "Bot Window", "Clan Settings",
                                      "Color Filtering", "Last Seen List", "Logging", "Ops Settings"}));
        // Only the frame titled "Clan Settings" has its tool tip compared here.
        for (QGroupBox* g : window->findChildren<QGroupBox*>())
            if (g->title() == "Clan Settings") QCOMPARE(g->toolTip(), QString("Logging Options"));
        QCOMPARE(
            child<QLabel>(*window, "codes")->text(),
            QString("^B = Bot's Name  ^C =Channel      ^P = Ping           ^G = Product      ^U = Username  "
                    "^T = Current Time  ^V = Version"));
    }

    // Saving with nothing changed must leave the normalised file byte for byte as it was. It must
    // keep values the window does not show, such as `HideKey` 72. It must not switch the chat mode
    // or reload ranks, because neither setting changed.
    void savingUnchangedRewritesTheSameValues() {
        Folder f;
        const std::string before = f.file();
        std::unique_ptr<OptionsWindow> window(f.open());
        // The window is shown first so that `!isVisible()` afterwards proves the save closed it.
        window->show();
        captioned(*window, "&Save Settings")->click();
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.file(), before);
        QCOMPARE(f.settings.IdleTime, 90000);
        QCOMPARE(f.settings.HideKey, uint8_t{72});
        QVERIFY(!window->isVisible());
        QVERIFY(f.desktop.chatModes.empty());
        QCOMPARE(f.ranksApplied, 0);
    }

    // "70abc" keeps its leading digits and saves as 70. "abc" has none and saves as 0. "300"
    // exceeds a byte's 255, so `LoadUpper` stays at 40, and an orange warning is logged before the
    // silver "Bot settings saved!" line.
    void typedNumbersFollowTheirRules() {
        Folder f;
        std::unique_ptr<OptionsWindow> window(f.open());
        child<QLineEdit>(*window, "ReqAccess")->setText("70abc");
        child<QLineEdit>(*window, "IdleTime")->setText("abc");
        child<QLineEdit>(*window, "LoadUpper")->setText("300");
        captioned(*window, "&Save Settings")->click();
        QCOMPARE(f.key("LastSeen", "ReqAccess"), std::string("70"));
        QCOMPARE(f.key("GreetIdle", "IdleTime"), std::string("0"));
        QCOMPARE(f.key("Ops", "LoadUpper"), std::string("40"));  // does not fit a byte: kept
        QVERIFY(quarvel::test::containsInOrder(
            f.view.linesWithoutStamps(),
            {{{"Options: '300' does not fit LoadUpper; kept at 40", quarvel::colors::Orange}},
             {{"Bot settings saved!", quarvel::colors::Silver}}}));
    }

    // Choosing "Ops Only(No Chat)" turns `ChatWindow` off, so the save pushes a single `false`
    // chat mode to the desktop. Ticking the ranks file makes the save call the ranks callback
    // once, and both keys are written to the file.
    void opsOnlyAndRanksTakeEffectOnSave() {
        Folder f;
        std::unique_ptr<OptionsWindow> window(f.open());
        captioned(*window, "Ops Only(No Chat)")->click();
        captioned(*window, "Use Ranks.txt File")->click();
        captioned(*window, "&Save Settings")->click();
        QCOMPARE(f.desktop.chatModes, std::vector<bool>{false});
        QCOMPARE(f.ranksApplied, 1);
        QCOMPARE(f.key("Options", "ChatWindow"), std::string("False"));
        QCOMPARE(f.key("Options", "RanksFile"), std::string("True"));
    }

    // Cancel and Escape must both close the window with no save call and no file change. The
    // `MaxUsers` edit made before Cancel is simply dropped.
    void cancelAndEscapeSaveNothing() {
        Folder f;
        const std::string before = f.file();
        std::unique_ptr<OptionsWindow> window(f.open());
        window->show();
        child<QLineEdit>(*window, "MaxUsers")->setText("5");
        captioned(*window, "&Cancel")->click();
        QVERIFY(!window->isVisible());
        // `reset` deletes the first window before the second one, built fresh from the stored
        // settings, takes its place.
        window.reset(f.open());
        window->show();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(f.saves, 0);
        QCOMPARE(f.file(), before);
    }

    // The owner is sized and shown so that `present()` has a visible window to centre over. Equal
    // minimum and maximum sizes mean the window cannot be resized. Centring is allowed one pixel
    // of rounding.
    void keyboardAlone() {
        Folder f;
        QWidget owner;
        owner.resize(1000, 800);
        owner.show();
        std::unique_ptr<OptionsWindow> window(f.open(&owner));
        window->present();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), child<QRadioButton>(*window, "Logging1"));
        QVERIFY(window->minimumSize() == window->maximumSize());
        QVERIFY(qAbs(window->frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 1);
        // Tab walks the frames in order and reaches the buttons.
        QStringList visited;
        // The loop is capped at 60 Tab presses, so a broken tab chain ends the loop instead of
        // spinning forever. It stops as soon as Cancel has focus.
        for (int i = 0; i < 60 && QApplication::focusWidget() != captioned(*window, "&Cancel"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // The order of first visits shows the frames are walked in order: bot window, advanced,
        // last seen, clan, then greet and idle.
        QVERIFY(visited.indexOf("ChatWindow1") < visited.indexOf("FloodFilterDelay"));
        QVERIFY(visited.indexOf("FloodFilterDelay") < visited.indexOf("ReqAccess"));
        QVERIFY(visited.indexOf("ReqAccess") < visited.indexOf("LevelBan"));
        QVERIFY(visited.indexOf("LevelBan") < visited.indexOf("BNLSServer"));
        QVERIFY(visited.indexOf("BNLSServer") < visited.indexOf("GreetMsg"));
        // Passing this check means the loop ended on Cancel rather than at the cap.
        QCOMPARE(QApplication::focusWidget(), captioned(*window, "&Cancel"));
        // Enter in a field presses "&Save Settings".
        child<QLineEdit>(*window, "MaxUsers")->setFocus();
        // Return in a line edit triggers the default button, which saves once and hides the
        // window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.saves, 1);
        QVERIFY(!window->isVisible());
    }
};

// `QTEST_MAIN` supplies `main`, which creates the application and runs each private slot as a
// test. The moc include is needed because the `Q_OBJECT` class is declared in this file.
QTEST_MAIN(OptionsWindowTest)
#include "options_window_test.moc"
