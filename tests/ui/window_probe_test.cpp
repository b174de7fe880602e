// Probes of the windows: sequences through the profile window that must never put one profile's values into
// another's file, names from the chat that must reach the server as they came, and callbacks that must not
// run once their window is gone.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "../core/profile_harness.h"
#include "ui/main_window.h"
#include "ui/profile_window.h"
#include "ui/user_list.h"

using quarvel::Profiles;
using quarvel::ui::AppVersion;
using quarvel::ui::MainWindow;
using quarvel::ui::MainWindowActions;
using quarvel::ui::ProfileWindow;
using quarvel::ui::ProfileWindowActions;

namespace {

constexpr AppVersion kVersion{1, 9, 0};

constexpr const char* kMain =
    "[Config]\r\nusername=mainuser\r\npassword=mainpass\r\ncdkey=MAINKEY\r\nproduct=PX3W\r\n"
    "server=198.51.100.12\r\nplug=True\r\ntrigger=!\r\nhome=Op Main\r\nautoconnect=True\r\nusebnls=False\r\n";
constexpr const char* kSpare =
    "[Config]\r\nusername=spare\r\npassword=sparepass\r\ncdkey=SPAREKEY\r\nproduct=VD2D\r\n"
    "server=198.51.100.13\r\n";

struct Folder : quarvel::test::ProfileHarness {
    void twoProfiles() {
        dir.write("profiles/Main.ini", kMain);
        dir.write("profiles/Spare.ini", kSpare);
        settings.Profile = "Main.ini";
        profiles.reloadConfig();
    }
    ProfileWindowActions actions() {
        ProfileWindowActions a;
        a.open = [this] { return profiles.openWindow(); };
        a.select = [this](Profiles::Window& w, int i) { profiles.select(w, i); };
        a.add = [this](Profiles::Window& w) { profiles.addProfile(w); };
        a.remove = [this](Profiles::Window& w) { profiles.removeProfile(w); };
        a.rename = [this](Profiles::Window& w) { profiles.renameProfile(w); };
        a.save = [this](Profiles::Window& w) { profiles.saveAndUse(w); };
        a.cancel = [this] { profiles.cancel(); };
        return a;
    }
    QByteArray key(const char* key, const std::string& file) {
        return QByteArray::fromStdString(ini.ReadIniValue("Config", key, "profiles/" + file));
    }
};

template <typename T>
T* child(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

QPushButton* button(QWidget& window, const QString& caption) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    qFatal("no button %s", qPrintable(caption));
}

// "Иван", a name Warcraft III clients send in UTF-8, with no Windows-1252 form.
const std::string kCyrillicName = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";

}  // namespace

class WindowProbeTest : public QObject {
    Q_OBJECT

  private slots:
    // "Add New Profile" on a profile the window added itself: the new profile is written with the values
    // shown, but the window then shows the values of the profile loaded before, and "&Save" writes those
    // into the new profile's file.
    void addingAfterAnAddedProfileShowsAndSavesItsOwnValues() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        window.show();
        button(window, "Add New Profile")->click();  // New Profile.ini, starting from Main's values
        auto* username = child<QLineEdit>(window, "username");
        auto* cdkey = child<QLineEdit>(window, "cdkey");
        username->setText("second");
        cdkey->setText("SECONDKEY");
        button(window, "Add New Profile")->click();  // New Profile~.ini, from the values shown
        QCOMPARE(f.key("username", "New Profile~.ini"), QByteArray("second"));
        const QString shownUser = username->text(), shownKey = cdkey->text();
        button(window, "&Save")->click();
        // Main's account and key end up in the new profile's file.
        QCOMPARE(f.key("username", "New Profile~.ini"), QByteArray("second"));
        QCOMPARE(f.key("cdkey", "New Profile~.ini"), QByteArray("SECONDKEY"));
        QCOMPARE(shownUser, QString("second"));  // the window showed what the new file held
        QCOMPARE(shownKey, QString("SECONDKEY"));
    }

    // First use, an empty folder: the owner fills in "Quarvel.ini", then adds a second profile. The typed
    // values vanish from the window, and "&Save" writes the blanks (and product RATS) into the new file.
    void addingOnFirstUseKeepsTheTypedValues() {
        Folder f;
        ProfileWindow window(f.actions());
        window.show();
        child<QLineEdit>(window, "username")->setText("bob");
        child<QLineEdit>(window, "password")->setText("pw");
        child<QLineEdit>(window, "cdkey")->setText("BOBKEY");
        child<QRadioButton>(window, "product3")->setChecked(true);
        child<QLineEdit>(window, "name")->setText("Second");
        button(window, "Add New Profile")->click();
        QCOMPARE(f.key("username", "Second.ini"), QByteArray("bob"));
        const QString shown = child<QLineEdit>(window, "username")->text();
        button(window, "&Save")->click();
        QCOMPARE(f.key("username", "Second.ini"), QByteArray("bob"));
        QCOMPARE(f.key("cdkey", "Second.ini"), QByteArray("BOBKEY"));
        QCOMPARE(f.key("product", "Second.ini"), QByteArray("PX3W"));
        QCOMPARE(shown, QString("bob"));
    }

    // A profile whose file went away after the window listed it: selecting it cannot load it, the window
    // keeps showing the other profile's account, password and key under its name, and "&Save" writes them
    // into a new file of that name.
    void selectingAProfileThatCannotBeLoadedDoesNotCarryAnotherOnesValues() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        window.show();
        std::filesystem::remove(f.dir.path() / "profiles/Spare.ini");
        child<QListWidget>(window, "profiles")->setCurrentRow(1);
        const QString shown = child<QLineEdit>(window, "username")->text();
        button(window, "&Save")->click();
        QVERIFY2(f.key("password", "Spare.ini") != QByteArray("mainpass"), "Main's password in Spare.ini");
        QVERIFY2(f.key("cdkey", "Spare.ini") != QByteArray("MAINKEY"), "Main's CD-key in Spare.ini");
        QVERIFY2(shown != QString("mainuser"), "Main's account shown as Spare.ini");
    }

    // "/r " after a whisper from a user whose name has no Windows-1252 form: the line sent must whisper
    // that user, not "????".
    void replyToAWhispererWithAUtf8NameKeepsTheName() {
        MainWindow window(kVersion);
        std::vector<std::string> sent;
        MainWindowActions actions;
        actions.lastWhisperer = [] { return kCyrillicName; };
        actions.inputLine = [&](std::string line) { sent.push_back(std::move(line)); };
        window.setActions(actions);
        QTest::keyClicks(&window.inputLine(), "/r ");
        QCOMPARE(window.inputLine().text(), QString::fromUtf8("/w Иван "));
        QTest::keyClicks(&window.inputLine(), "hi");
        QTest::keyClick(&window.inputLine(), Qt::Key_Return);
        QCOMPARE(sent.size(), size_t{1});
        QCOMPARE(QByteArray::fromStdString(sent[0]),
                 QByteArray::fromStdString("/w " + kCyrillicName + " hi"));
    }

    // The same name through the user list: "Whisper" and the double-click put it into the input line.
    void whisperFromTheUserListKeepsAUtf8Name() {
        MainWindow window(kVersion);
        std::vector<std::string> sent;
        MainWindowActions actions;
        actions.inputLine = [&](std::string line) { sent.push_back(std::move(line)); };
        window.setActions(actions);
        window.userList().insert(0, kCyrillicName, 1, "");
        window.userList().flush();
        QListWidget& list = window.userList().list();
        list.setCurrentRow(0);
        QAction* whisper = nullptr;
        for (QAction* a : window.userList().popup().actions())
            if (a->text() == "Whisper") whisper = a;
        QVERIFY(whisper);
        whisper->trigger();
        QTest::keyClicks(&window.inputLine(), "hi");
        QTest::keyClick(&window.inputLine(), Qt::Key_Return);
        QCOMPARE(sent.size(), size_t{1});
        QCOMPARE(QByteArray::fromStdString(sent[0]),
                 QByteArray::fromStdString("/w " + kCyrillicName + " hi"));
    }

    // Without the X keyboard probe (a Wayland session) the hot key is read from the key Qt reports. With
    // Shift held, the default hot key 0 (code 48) arrives as ")" on a US keyboard, so Ctrl+Shift+0 does
    // nothing at all: it neither hides nor minimises the window.
    void digitHotKeyWorksWithoutTheKeyboardProbe() {
        MainWindow window(kVersion);
        int hides = 0;
        MainWindowActions actions;
        actions.hideKey = [] { return uint8_t{48}; };
        actions.hideWindow = [&] { ++hides; };
        window.setActions(actions);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window.inputLine(), Qt::Key_ParenRight, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(hides, 1);
    }

    // The clan invitation's question is to be non-modal: the window (its input line, its menus) stays usable
    // while the question waits for the owner.
    void theCoresQuestionLeavesTheWindowUsable() {
        MainWindow window(kVersion);
        window.show();
        window.yesNoBox("Join the clan?", "Invitation", [](bool) {});
        QTRY_VERIFY(window.findChild<QMessageBox*>());
        QCOMPARE(window.findChild<QMessageBox*>()->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A box the core opened (the clan invitation's question) still open when the window goes: its answer
    // must not arrive once the window, and the bot behind its callbacks, are being destroyed.
    void aBoxOpenWhenTheWindowIsDestroyedAnswersNothing() {
        int answers = 0;
        int inputs = 0;
        {
            auto* window = new MainWindow(kVersion);
            window->show();
            window->yesNoBox("Join the clan?", "Invitation", [&](bool) { ++answers; });
            window->inputBox("Name:", "Clan", "", [&](std::optional<std::string>) { ++inputs; });
            QTRY_VERIFY(window->findChild<QMessageBox*>());
            delete window;
        }
        QCOMPARE(answers, 0);
        QCOMPARE(inputs, 0);
    }
};

QTEST_MAIN(WindowProbeTest)
#include "window_probe_test.moc"
