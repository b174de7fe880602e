/*
 * Drives the main window through its public hooks: the MainWindowActions callbacks set with
 * setActions, the menu bar, the window keys, the input line and its history, the tray, the display
 * modes, the dialogs and the splash. Most tests install callbacks that record a name or value, act
 * on the window, and compare what was recorded with an expected list, so one check proves both
 * that an item exists and which callback it reaches. UrlRecorder registers itself for web and file
 * addresses, so opened addresses are recorded instead of reaching the desktop. Each test builds
 * its own window.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "core/colors.h"
#include "ui/chat_view.h"
#include "ui/input_line_box.h"
#include "ui/tray_control.h"

using quarvel::WindowState;
using quarvel::ui::AppVersion;
using quarvel::ui::MainWindow;
using quarvel::ui::MainWindowActions;
namespace colors = quarvel::colors;

namespace {

// The version given to every window here; the splash test expects it shown as "v1.9.0".
constexpr AppVersion kVersion{1, 9, 0};

// Returns the first QAction anywhere under the widget whose text matches exactly, ampersands
// included, or null when none does.
QAction* findAction(QWidget& window, const QString& text) {
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

// Every callback records a name (menu items, keys, the tray).
MainWindowActions recordingActions(QStringList& ran) {
    MainWindowActions a;
    // record(name) builds a callback that appends that fixed name. ran is captured by reference,
    // so the list must outlive every use of these callbacks.
    const auto record = [&ran](const char* name) { return [&ran, name] { ran << name; }; };
    a.quit = record("quit");
    a.connect = record("connect");
    a.disconnect = record("disconnect");
    a.save = record("save");
    a.reload = record("reload");
    a.toggleChatWindow = record("chat");
    a.openProfiles = record("profiles");
    a.openOptions = record("options");
    a.openUserEditor = record("users");
    a.openBotFolder = record("folder");
    // editFile is the only callback here that takes an argument; it records "edit " plus the file
    // name, e.g. "edit users.txt".
    a.editFile = [&ran](std::string file) { ran << "edit " + QString::fromStdString(file); };
    a.reloadConfig = record("config");
    a.reloadSettings = record("settings");
    a.reloadUsers = record("users file");
    a.reloadSafelist = record("safelist");
    a.reloadShitlist = record("shitlist");
    a.reloadScripts = record("scripts");
    a.openAbout = record("about");
    a.readMe = record("readme");
    a.news = record("news");
    a.rockPaperScissors = record("rps");
    a.toggleLock = record("lock");
    a.toggleJoinLeave = record("joinleave");
    a.hideWindow = record("hide");
    a.hideProfileWindow = record("hide profiles");
    return a;
}

// The leaves of a menu tree with their path ("S&ettings/&Edit Files/"), separators included.
QList<QPair<QString, QAction*>> leaves(const QList<QAction*>& actions, const QString& path) {
    QList<QPair<QString, QAction*>> out;
    for (QAction* a : actions) {
        // A submenu recurses with its caption and a slash added to the path, so leaves two levels
        // down get "S&ettings/&Edit Files/". Every leaf, separators included, keeps its parent's
        // path.
        if (a->menu())
            out += leaves(a->menu()->actions(), path + a->text() + "/");
        else
            out.append({path, a});
    }
    return out;
}

// Catches what the window hands to the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    // Registers open as the handler for the three schemes for as long as the recorder lives, so
    // QDesktopServices calls it in place of the system handler.
    UrlRecorder() {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregisters the three schemes, so later tests reach the system handler again.
    ~UrlRecorder() override {
        for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    QStringList opened;

  public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

// Uses QUARVEL_TEST_OUTPUT if it is set, otherwise the system temp folder, and creates the folder
// so that later saves into it can succeed.
QString outputDir() {
    const QString dir = qEnvironmentVariable("QUARVEL_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Walks every leaf of the menu bar in order, triggers it, and records its caption, shortcut
    // and what it ran, so one comparison checks the layout, the shortcuts and the wiring together.
    void menuBarHoldsEveryItemInOrderAndEachRunsItsAction() {
        MainWindow window(kVersion);
        QStringList ran;
        MainWindowActions a = recordingActions(ran);
        window.setActions(a);
        UrlRecorder urls;

        // Caption|shortcut|what the item ran; "-" is a separator line.
        const QStringList expected = {
            "&Quit||quit",
            "&Connect||connect",
            "&Disconnect||disconnect",
            "&Save||save",
            "&Reload||reload",
            "Disable Chat &GUI||chat",
            "S&ettings/&Profiles|Ctrl+P|profiles",
            "S&ettings/&Options|Ctrl+O|options",
            "S&ettings/&User DB|Ctrl+U|users",
            "S&ettings/&Edit Files/Open Bot &Folder||folder",
            "S&ettings/&Edit Files/-",
            "S&ettings/&Edit Files/Edit Settings.ini||edit settings.ini",
            "S&ettings/&Edit Files/Edit Users.txt||edit users.txt",
            "S&ettings/&Edit Files/Edit Safelist.txt||edit safelist.txt",
            "S&ettings/&Edit Files/Edit Tagbans.txt||edit tagbans.txt",
            "S&ettings/&Edit Files/Edit Banlist.txt||edit banlist.txt",
            "S&ettings/&Edit Files/Edit Ranks.txt||edit ranks.txt",
            "S&ettings/&Edit Files/-",
            "S&ettings/&Edit Files/Reload Config File||config",
            "S&ettings/&Edit Files/Reload Settings File||settings",
            "S&ettings/&Edit Files/Reload Users File||users file",
            "S&ettings/&Edit Files/Reload SafeList||safelist",
            "S&ettings/&Edit Files/Reload ShitList/Tags||shitlist",
            "S&ettings/&Edit Files/Reload Script Files||scripts",
            "&About/&About||about",
            "&About/&ReadMe||readme",
            "&About/Get &News||news",
            "&About/-",
            "&About/Quarvel &Web Site||https://quarvel.net/",
            "&About/Quarvel &Scripts||https://quarvel.net/scripts/",
            "&About/-",
            "&About/Rock Paper Scissors!||rps",
        };
        QStringList seen;
        // ran and the URL list are cleared before each trigger, so the joined result holds only
        // what this item did: callback items fill ran, address items fill urls.
        for (const auto& [path, action] : leaves(window.menuBar()->actions(), QString())) {
            if (action->isSeparator()) {
                seen << path + "-";
                continue;
            }
            ran.clear();
            urls.opened.clear();
            action->trigger();
            seen << path + action->text() + "|" + action->shortcut().toString() + "|" +
                        (ran + urls.opened).join(",");
        }
        QCOMPARE(seen, expected);

        // The game window comes later: its item waits for a callback.
        a.rockPaperScissors = nullptr;
        window.setActions(a);
        QVERIFY(!findAction(window, "Rock Paper Scissors!")->isEnabled());
        window.setActions({});
        findAction(window, "&Save")->trigger();  // no callback: nothing happens
    }

    // Ctrl plus a letter runs its action while focus is in the input line. Hiding needs Ctrl+Shift
    // plus the letter that hideKey returns.
    void windowKeysActWhereverTheFocusIs() {
        MainWindow window(kVersion);
        QStringList ran;
        MainWindowActions a = recordingActions(ran);
        // hideKey returns 'H', so only Ctrl+Shift+H hides; Ctrl+H and Ctrl+Shift+G must record
        // nothing.
        a.hideKey = [] { return uint8_t{'H'}; };
        window.setActions(a);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.inputLine().setFocus();

        const QList<QPair<Qt::Key, QString>> keys = {{Qt::Key_P, "profiles"}, {Qt::Key_O, "options"},
                                                     {Qt::Key_U, "users"},    {Qt::Key_J, "joinleave"},
                                                     {Qt::Key_L, "lock"},     {Qt::Key_S, "scripts"}};
        for (const auto& [key, action] : keys) {
            ran.clear();
            QTest::keyClick(&window.inputLine(), key, Qt::ControlModifier);
            QCOMPARE(ran, QStringList{action});
        }
        ran.clear();
        QTest::keyClick(&window.inputLine(), Qt::Key_H, Qt::ControlModifier);  // Shift missing
        QTest::keyClick(&window.inputLine(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(ran.isEmpty());
        QTest::keyClick(&window.inputLine(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        // Hiding also hides the profile window, so one key press records two names, in this order.
        QCOMPARE(ran, QStringList({"hide", "hide profiles"}));
        QCOMPARE(window.inputLine().text(), QString());  // no key reached the line
    }

    // Enter sends the line converted to the Windows-1252 codepage, clears the line, and puts the
    // line first in the history combo.
    void enterSendsTheLineAsWindows1252AndKeepsSevenInTheHistory() {
        MainWindow window(kVersion);
        std::vector<std::string> sent;
        MainWindowActions actions;
        actions.inputLine = [&](std::string line) { sent.push_back(std::move(line)); };
        window.setActions(actions);

        window.inputLine().setText(QString::fromUtf8("/say café € 日"));
        QTest::keyClick(&window.inputLine(), Qt::Key_Return);
        QTest::keyClick(&window.inputLine(), Qt::Key_Enter);  // empty: nothing is sent
        // Each character the codepage holds becomes one byte, and the last character, which it
        // lacks, becomes '?'. The history keeps the sent text decoded back, so it shows the '?'
        // too.
        QCOMPARE(sent, std::vector<std::string>{"/say caf\xE9 \x80 ?"});
        QCOMPARE(window.inputLine().text(), QString());
        QCOMPARE(window.inputCombo().count(), 1);
        QCOMPARE(window.inputCombo().itemText(0), QString::fromUtf8("/say café € ?"));

        for (int i = 1; i <= 8; ++i) {
            QTest::keyClicks(&window.inputLine(), QString("line %1").arg(i));
            QTest::keyClick(&window.inputLine(), Qt::Key_Return);
        }
        QCOMPARE(window.inputCombo().count(), 7);
        QCOMPARE(window.inputCombo().itemText(0), QString("line 8"));
        QCOMPARE(window.inputCombo().itemText(6), QString("line 2"));
        QCOMPARE(sent.size(), size_t{9});
    }

    // Ctrl+V with line breaks sends each complete line through pasteLine, not inputLine, and
    // leaves the part after the last break in the line.
    void multiLinePasteSendsTheCompleteLinesAndKeepsTheRest() {
        MainWindow window(kVersion);
        std::vector<std::string> entered, pasted;
        MainWindowActions actions;
        actions.inputLine = [&](std::string line) { entered.push_back(std::move(line)); };
        actions.pasteLine = [&](std::string line) { pasted.push_back(std::move(line)); };
        window.setActions(actions);

        // With CRLF breaks, "a" and "/who x" are complete and go out. "b" has no break after it,
        // so it returns to the line only after a delay and the line is empty at first.
        QApplication::clipboard()->setText("a\r\n/who x\r\nb");
        QTest::keyClick(&window.inputLine(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pasted, (std::vector<std::string>{"a", "/who x"}));
        QVERIFY(entered.empty());  // no script event
        QCOMPARE(window.inputLine().text(), QString());
        QTRY_COMPARE(window.inputLine().text(), QString("b"));  // timerrestbox, after the paste
        // Pasted lines enter the history too, newest first.
        QCOMPARE(window.inputCombo().itemText(0), QString("/who x"));
        QCOMPARE(window.inputCombo().itemText(1), QString("a"));

        // The clipboard joins what is typed; Linux clipboards end lines with LF alone.
        pasted.clear();
        window.inputLine().setText("say ");
        QApplication::clipboard()->setText(QString::fromUtf8("hi ü\nrest"));
        // The typed "say " is joined to the first clipboard line, and the ü is converted to one
        // byte. A bare LF counts as a break, and "rest" comes back after the delay.
        QTest::keyClick(&window.inputLine(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pasted, std::vector<std::string>{"say hi \xFC"});
        QTRY_COMPARE(window.inputLine().text(), QString("rest"));

        // Without a line break the line pastes as usual and sends nothing.
        pasted.clear();
        QApplication::clipboard()->setText("plain");
        QTest::keyClick(&window.inputLine(), Qt::Key_V, Qt::ControlModifier);
        // The remainder "rest" stays, and the plain paste is inserted at the cursor at its end.
        QCOMPARE(window.inputLine().text(), QString("restplain"));
        QVERIFY(pasted.empty());

        // A change leaving a line break (a drop, the selection paste) sends each line as Enter does.
        window.inputLine().setText("one\ntwo");
        // The signal is emitted by hand because setText does not emit textEdited. The handler
        // sends "one" through inputLine and keeps "two".
        emit window.inputLine().textEdited(window.inputLine().text());
        QCOMPARE(entered, std::vector<std::string>{"one"});
        QCOMPARE(window.inputLine().text(), QString("two"));
    }

    // Typing "/r " or "/w r " turns into "/w <last whisperer> " once someone has whispered; while
    // the name is empty, the text stays as typed.
    void replyShortcutNamesTheLastWhisperer() {
        MainWindow window(kVersion);
        std::string whisperer;
        MainWindowActions actions;
        actions.lastWhisperer = [&] { return whisperer; };
        window.setActions(actions);

        QTest::keyClicks(&window.inputLine(), "/r ");
        QCOMPARE(window.inputLine().text(), QString("/r "));  // nobody whispered yet
        window.inputLine().clear();
        whisperer = "Bob";
        for (const char* typed : {"/r ", "/w r "}) {
            QTest::keyClicks(&window.inputLine(), typed);
            QCOMPARE(window.inputLine().text(), QString("/w Bob "));
            // The cursor sits at 7, the end of "/w Bob ", so further typing appends.
            QCOMPARE(window.inputLine().cursorPosition(), 7);
            QTest::keyClicks(&window.inputLine(), "hi");
            QCOMPARE(window.inputLine().text(), QString("/w Bob hi"));
            window.inputLine().clear();
        }
    }

    // With a tray, minimising hides the window and enables the tray icon. A left click or a double
    // click on the icon, or setting the state to Normal, shows the window again and turns the icon
    // off.
    void minimisingGoesToTheTrayAndTheTrayBringsItBack() {
        MainWindow window(kVersion);
        QStringList ran;
        window.setActions(recordingActions(ran));
        window.setTrayAvailable(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.tray().enabled());  // off at start

        const std::string caption = "Quarvel (Connected) - [PX3W]AVeryLongAccountNameIndeed@ Northrend [Ops]";
        window.setWindowTitle(caption);
        // The tray tool tip keeps the first 63 characters of the caption; this caption is longer,
        // so it is cut.
        QCOMPARE(window.tray().toolTipText(), QString::fromStdString(caption).left(63));
        window.setWindowState(WindowState::Minimised);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(window.tray().enabled());
        QCOMPARE(window.windowState(), WindowState::Minimised);

        // activated is emitted by hand to act as a click on the icon.
        emit window.tray().systemIcon().activated(QSystemTrayIcon::Trigger);  // the left button
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(!window.tray().enabled());
        QCOMPARE(window.windowState(), WindowState::Normal);

        window.showMinimized();
        QTRY_VERIFY(!window.isVisible());
        emit window.tray().systemIcon().activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(window.isVisible());
        QVERIFY(!window.tray().enabled());

        // The tray menu, and its "Hide Bot" while the window is in the tray: the tray icon goes too.
        QStringList items;
        for (QAction* a : window.trayMenu().actions()) items << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(items,
                 QStringList({"(Re)Connect", "Disconnect", "-", "Hide Bot(Ctrl+Shift+#)", "-", "Exit"}));
        // Every tray menu item is triggered while the window is in the tray. "Hide Bot" records
        // "hide" and "hide profiles" and also turns the tray icon off.
        window.showMinimized();
        QTRY_VERIFY(!window.isVisible());
        for (QAction* a : window.trayMenu().actions()) a->trigger();
        QCOMPARE(ran, QStringList({"connect", "disconnect", "hide", "hide profiles", "quit"}));
        QVERIFY(!window.tray().enabled());

        // The bot's showWindow brings it back from the tray as well.
        window.showMinimized();
        QTRY_VERIFY(!window.isVisible());
        window.setWindowState(WindowState::Normal);
        QVERIFY(window.isVisible());
        QVERIFY(!window.tray().enabled());
    }

    // Without a tray, minimising keeps the window visible and minimised, and the icon stays off.
    void withoutATrayMinimisingStaysInTheTaskBar() {
        MainWindow window(kVersion);
        window.setTrayAvailable(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(WindowState::Minimised);
        // A short fixed wait, since nothing is expected to change that could be polled for.
        QTest::qWait(20);
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());
        QVERIFY(!window.tray().enabled());
        QCOMPARE(window.windowState(), WindowState::Minimised);
        window.setWindowState(WindowState::Normal);
        QVERIFY(!window.isMinimized());
    }

    // A bare TrayControl starts enabled and cuts tool tips to 63 characters: 70 'x' become 63.
    void trayControlCutsItsToolTipAndRaisesItsEvents() {
        quarvel::ui::TrayControl tray(QIcon(":/main/quarvel.svg"));
        QVERIFY(tray.enabled());  // enabled by default
        QVERIFY(tray.systemIcon().isVisible());
        tray.setToolTipText(QString(70, 'x'));
        QCOMPARE(tray.toolTipText(), QString(63, 'x'));
        QCOMPARE(tray.systemIcon().toolTip(), QString(63, 'x'));
        tray.setEnabled(false);
        QVERIFY(!tray.systemIcon().isVisible());
        // A tip set while the icon is disabled is kept and shows once the icon is enabled again.
        tray.setToolTipText("Quarvel - ");
        tray.setEnabled(true);
        QVERIFY(tray.systemIcon().isVisible());
        QCOMPARE(tray.systemIcon().toolTip(), QString("Quarvel - "));

        QStringList events;
        // The three callbacks are down, up and double-click; the button number comes from the
        // activation reason.
        tray.setEvents({[&](int b) { events << QString("down %1").arg(b); },
                        [&](int b) { events << QString("up %1").arg(b); }, [&] { events << "double"; }});
        for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
                            QSystemTrayIcon::MiddleClick})
            emit tray.systemIcon().activated(reason);
        // Trigger gives down and up for button 1, DoubleClick only the double event, Context a
        // down for button 2, and MiddleClick nothing.
        QCOMPARE(events, QStringList({"down 1", "up 1", "double", "down 2"}));
    }

    // Operations-only mode hides chat and input and fixes the window at 592 wide by the menu bar's
    // height. Chat mode restores 760 by 463 and lets the width grow again.
    void chatAndOpsOnlyModes() {
        MainWindow window(kVersion);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.applyChatWindowMode(false);
        QVERIFY(window.chatView().isHidden());
        QVERIFY(window.inputCombo().isHidden());
        QCOMPARE(window.width(), 592);
        QCOMPARE(window.height(), window.menuBar()->sizeHint().height());
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.chatWindowAction().text(), QString("Enable Chat &GUI"));

        window.applyChatWindowMode(true);
        QVERIFY(!window.chatView().isHidden());
        QVERIFY(!window.inputCombo().isHidden());
        QCOMPARE(window.size(), QSize(760, 463));
        QVERIFY(window.maximumWidth() > 760);
        QCOMPARE(window.chatWindowAction().text(), QString("Disable Chat &GUI"));
    }

    // shown is queued after the first show and runs only once, not again after going Hidden and
    // back to Normal.
    void shownRunsOnceAfterTheFirstShow() {
        MainWindow window(kVersion);
        int shown = 0;
        MainWindowActions actions;
        actions.shown = [&] { ++shown; };
        window.setActions(actions);
        window.show();
        QCOMPARE(shown, 0);  // queued, not from inside show()
        QTRY_COMPARE(shown, 1);
        window.setWindowState(WindowState::Hidden);
        QCOMPARE(window.windowState(), WindowState::Hidden);
        window.setWindowState(WindowState::Normal);
        QCOMPARE(window.windowState(), WindowState::Normal);
        QTest::qWait(10);
        QCOMPARE(shown, 1);
    }

    // The close callback runs on the first close only; a second show and close does not call it
    // again.
    void closeRunsTheShutdownOnce() {
        MainWindow window(kVersion);
        int closes = 0;
        MainWindowActions actions;
        actions.close = [&] { ++closes; };
        window.setActions(actions);
        window.show();
        QVERIFY(window.close());
        QCOMPARE(closes, 1);
        window.show();
        QVERIFY(window.close());
        QCOMPARE(closes, 1);
    }

    // inputBox and yesNoBox return at once and answer through their callback when the dialog ends.
    void boxesAnswerLaterThroughTheirCallback() {
        MainWindow window(kVersion);
        window.show();
        std::vector<std::optional<std::string>> inputs;
        // The default text is given as codepage bytes and shown decoded. The prompt shows as plain
        // text, so its tags appear literally.
        window.inputBox("Name <b>x</b>:", "Clan", "caf\xE9",
                        [&](std::optional<std::string> a) { inputs.push_back(a); });
        QVERIFY(inputs.empty());
        auto* dialog = window.findChild<QInputDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->textValue(), QString::fromUtf8("café"));
        QLabel* label = dialog->findChild<QLabel*>();
        QCOMPARE(label->text(), QString("Name <b>x</b>:"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        dialog->setTextValue(QString::fromUtf8("né"));
        dialog->accept();
        QCOMPARE(inputs.size(), size_t{1});
        // Accepted text comes back converted to codepage bytes, while rejecting gives nullopt.
        QCOMPARE(inputs[0], std::optional<std::string>("n\xE9"));

        window.inputBox("p", "t", "", [&](std::optional<std::string> a) { inputs.push_back(a); });
        QTRY_VERIFY(window.findChild<QInputDialog*>());
        window.findChild<QInputDialog*>()->reject();
        QCOMPARE(inputs.size(), size_t{2});
        QCOMPARE(inputs[1], std::nullopt);

        std::vector<bool> answers;
        // Yes answers true and No false. Each box is deleted later, so the loop waits until none
        // is left before it opens the next.
        for (auto button : {QMessageBox::Yes, QMessageBox::No}) {
            window.yesNoBox("Join the clan?", "Invitation", [&](bool yes) { answers.push_back(yes); });
            QTRY_VERIFY(window.findChild<QMessageBox*>());
            auto* box = window.findChild<QMessageBox*>();
            QVERIFY(box->isVisible());
            box->button(button)->click();
            QTRY_VERIFY(!window.findChild<QMessageBox*>());  // deleted later
        }
        QCOMPARE(answers, std::vector<bool>({true, false}));
    }

    // Calling showSplash twice still leaves a single splash. A key, or a click on its version
    // label, closes it and runs splashClosed once per close.
    void splashShowsTheVersionAndClosesOnAKey() {
        MainWindow window(kVersion);
        int splashClosed = 0;
        MainWindowActions actions;
        actions.splashClosed = [&] { ++splashClosed; };
        window.setActions(actions);
        window.show();
        window.showSplash();
        window.showSplash();  // shown again, not twice
        QCOMPARE(window.findChildren<quarvel::ui::SplashWindow*>().size(), 1);
        // The splash deletes itself when closed, so a QPointer holds it; it turns null, which
        // QTRY_VERIFY waits for.
        QPointer<quarvel::ui::SplashWindow> splash = window.splash();
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(splash->versionText(), QString("v1.9.0"));
        QVERIFY(splash->grab().save(outputDir() + "/splash_window.png"));

        QTest::keyClick(splash, Qt::Key_Space);
        QTRY_VERIFY(!splash);
        QTRY_COMPARE(splashClosed, 1);

        window.showSplash();
        splash = window.splash();
        // The version label is found by its object name "version".
        QTest::mouseClick(splash->findChild<QLabel*>("version"), Qt::LeftButton);
        QTRY_VERIFY(!splash);
        QTRY_COMPARE(splashClosed, 2);
    }

    // openableUrl accepts http and https in any letter case, and absolute paths, which become file
    // addresses with spaces and '#' percent-encoded. Other schemes, a scheme with no host, and
    // empty input give an empty address.
    void openableAddresses_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("opened");
        QTest::newRow("http") << "http://quarvel.net/a?b=c&d"
                              << "http://quarvel.net/a?b=c&d";
        QTest::newRow("https, upper-case scheme") << "HTTPS://quarvel.net/"
                                                  << "https://quarvel.net/";
        QTest::newRow("absolute path") << "/tmp/bot/users.txt"
                                       << "file:///tmp/bot/users.txt";
        QTest::newRow("path with hash") << "/tmp/a #1.txt"
                                        << "file:///tmp/a%20%231.txt";
        QTest::newRow("file address") << "file:///tmp/x"
                                      << "file:///tmp/x";
        QTest::newRow("other scheme") << "ftp://quarvel.net/"
                                      << "";
        QTest::newRow("smb") << "smb://host/share"
                             << "";
        QTest::newRow("no host") << "http://"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void openableAddresses() {
        QFETCH(QString, given);
        QFETCH(QString, opened);
        QCOMPARE(quarvel::ui::openableUrl(given).toString(QUrl::FullyEncoded), opened);
    }

    // Counts pixels in the chat viewport: more than 20 clearly green ones show the green text was
    // drawn, and more than half black shows a black background.
    void rendersColouredTextOnBlack() {
        MainWindow window(kVersion);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.chatView().append("[00:00:00]", colors::White, 14);
        window.chatView().append("Welcome to Quarvel by The-Zint.", colors::Green, 14);
        window.chatView().flush();
        const QImage image = window.grab().toImage();
        QVERIFY(image.save(outputDir() + "/main_window_chat_view.png"));

        const QImage view = window.chatView().viewport()->grab().toImage();
        int green = 0, black = 0;
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                const QColor c = view.pixelColor(x, y);
                // "Green" here means green above 200 with red and blue below 60, which allows for
                // antialiased edges.
                if (c.green() > 200 && c.red() < 60 && c.blue() < 60) ++green;
                if (c == Qt::black) ++black;
            }
        }
        QVERIFY(green > 20);
        QVERIFY(black > view.width() * view.height() / 2);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
