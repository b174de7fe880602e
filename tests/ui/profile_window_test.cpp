// The profile window on the real profile rules, in a temporary bot folder.
#include "ui/profile_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include "../core/profile_harness.h"

using quarvel::Profiles;
using quarvel::ui::ProfileWindow;
using quarvel::ui::ProfileWindowActions;

namespace {

// The main profile holds a 20-letter user name and a 24-character password, both longer than what
// typing allows. It also has an empty expansion key and a channel name in UTF-8, which the window
// must show as "Café Op".
constexpr const char* kMain =
    "[Config]\r\nusername=AVeryLongAccountName\r\npassword=a-password-of-25-letters\r\ncdkey="
    "1234567890123\r\n"
    "expkey=\r\nproduct=PX3W\r\nserver=198.51.100.12\r\nplug=True\r\ntrigger=!\r\nhome=Caf\xC3\xA9 Op\r\n"
    "autoconnect=True\r\nusebnls=False\r\n";
// The spare profile holds only the account keys and a product, so every other field falls back to
// the window's empty or default state.
constexpr const char* kSpare = "[Config]\r\nusername=spare\r\npassword=pw\r\ncdkey=k\r\nproduct=VD2D\r\n";

// `cancels` counts only the cancel action. Every other action goes straight to the harness's
// `Profiles` without counting.
struct Folder : quarvel::test::ProfileHarness {
    int cancels = 0;

    // Main.ini and Spare.ini, with Main.ini in force.
    void twoProfiles() {
        dir.write("profiles/Main.ini", kMain);
        dir.write("profiles/Spare.ini", kSpare);
        // `Profile` names the file in force. `reloadConfig` runs after it is set so the loaded
        // config is Main.ini's before any window opens. `FontSize` 11 shows up in the font size
        // field.
        settings.Profile = "Main.ini";
        settings.FontSize = 11;
        profiles.reloadConfig();
    }

    // Each window action forwards the window's `Profiles::Window` state to the matching `Profiles`
    // method, so the tests drive the real profile rules through the window.
    ProfileWindowActions actions() {
        ProfileWindowActions a;
        a.open = [this] { return profiles.openWindow(); };
        a.select = [this](Profiles::Window& w, int i) { profiles.select(w, i); };
        a.add = [this](Profiles::Window& w) { profiles.addProfile(w); };
        a.remove = [this](Profiles::Window& w) { profiles.removeProfile(w); };
        a.rename = [this](Profiles::Window& w) { profiles.renameProfile(w); };
        a.save = [this](Profiles::Window& w) { profiles.saveAndUse(w); };
        a.cancel = [this] {
            ++cancels;
            profiles.cancel();
        };
        return a;
    }
    std::string file(const char* name) const { return dir.read(name).value_or("<none>"); }
};

// The name is converted with `fromLatin1`, so object names are plain ASCII here. A missing control
// aborts the run through `qFatal`.
template <typename T>
T* child(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Only push buttons are searched, and the caption must match exactly, mnemonic `&` included.
QPushButton* button(QWidget& window, const QString& caption) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    qFatal("no button %s", qPrintable(caption));
}

// Returns null while no removal question is open, which lets `QTRY_VERIFY` poll until the box has
// gone.
QMessageBox* question(QWidget& window) { return window.findChild<QMessageBox*>("removeQuestion"); }

}  // namespace

class ProfileWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The profile in force, Main.ini, is row 0 and current when the window opens. The name field
    // starts empty at this point, but `selectingAnotherProfile...` shows it filled after
    // switching.
    void openingFillsEveryControl() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        QCOMPARE(window.windowTitle(), QString("Quarvel Profiles"));
        auto* list = child<QListWidget>(window, "profiles");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Main.ini"));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(child<QLineEdit>(window, "name")->text(), QString());
        // Values longer than the typing limits are shown whole.
        QCOMPARE(child<QLineEdit>(window, "username")->text(), QString("AVeryLongAccountName"));
        auto* password = child<QLineEdit>(window, "password");
        QCOMPARE(password->text(), QString("a-password-of-25-letters"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->toolTip(), QString("Casing irrelevant; B.net passwords are converted to lowercase "
                                              "before being hashed and sent anyway."));
        QCOMPARE(child<QLineEdit>(window, "cdkey")->text(), QString("1234567890123"));
        QCOMPARE(child<QLineEdit>(window, "expkey")->text(), QString());
        QCOMPARE(child<QLineEdit>(window, "home")->text(), QString::fromUtf8("Café Op"));
        QCOMPARE(child<QLineEdit>(window, "home")->toolTip(),
                 QString("The channel the bot will join upon logging in."));
        QCOMPARE(child<QLineEdit>(window, "trigger")->text(), QString("!"));
        QCOMPARE(child<QLineEdit>(window, "trigger")->maxLength(), 1);
        QCOMPARE(child<QComboBox>(window, "server")->currentText(), QString("198.51.100.12"));
        // `product=PX3W` selects the fourth product button, captioned "WAR3: FT".
        QVERIFY(child<QRadioButton>(window, "product3")->isChecked());
        QCOMPARE(child<QRadioButton>(window, "product3")->text(), QString("WAR3: FT"));
        QVERIFY(child<QRadioButton>(window, "plugYes")->isChecked());
        QVERIFY(!child<QRadioButton>(window, "plugNo")->isChecked());
        QCOMPARE(child<QRadioButton>(window, "plugYes")->toolTip(),
                 QString("Send ping response before being asked to get 0ms ping."));
        QCOMPARE(child<QRadioButton>(window, "plugNo")->toolTip(), QString("Send ping response normally."));
        QVERIFY(child<QCheckBox>(window, "autoconnect")->isChecked());
        auto* usebnls = child<QCheckBox>(window, "usebnls");
        QVERIFY(!usebnls->isChecked());
        QCOMPARE(usebnls->toolTip(),
                 QString("Unchecking uses local hashing; if you don't know what this is, leave it checked."));
        QCOMPARE(child<QLineEdit>(window, "fontSize")->text(), QString("11"));
        // Any one frame matching both the title and the tool tip sets the flag.
        bool plugFrame = false;
        for (QGroupBox* g : window.findChildren<QGroupBox*>())
            plugFrame |= g->title() == "0ms Ping?" && g->toolTip() == "Spoof ping to 0ms?";
        QVERIFY(plugFrame);
        QStringList products;
        // Product buttons are named `product0` to `product6`, in the caption order checked below.
        for (int i = 0; i < 7; ++i)
            products << child<QRadioButton>(window, qPrintable(QString("product%1").arg(i)))->text();
        QCOMPARE(products, QStringList({"Starcraft", "Brood War", "WAR3", "WAR3: FT", "Diablo II", "D2: LoD",
                                        "Warcraft II B.net Edition"}));
        for (const char* caption :
             {"Add New Profile", "Remove Profile", "Rename Profile", "&Save", "&Cancel"})
            QVERIFY(button(window, caption));

        // Four realms: a host name and its addresses, separated from the next.
        auto* server = child<QComboBox>(window, "server");
        // An empty, disabled item counts as a separator. Text ending in ".quarvel.net" counts as a
        // realm host, and everything else counts as an address. If the model is not a
        // `QStandardItemModel`, empty items fall through to addresses.
        int hosts = 0, addresses = 0, separators = 0;
        auto* model = qobject_cast<QStandardItemModel*>(server->model());
        for (int i = 0; i < server->count(); ++i) {
            const QString text = server->itemText(i);
            if (text.isEmpty() && model && !(model->item(i)->flags() & Qt::ItemIsEnabled))
                ++separators;
            else if (text.endsWith(".quarvel.net"))
                ++hosts;
            else
                ++addresses;
        }
        QCOMPARE(hosts, 4);
        // The four realms list 12, 12, 4 and 13 addresses, 41 in all, with three separators
        // between them.
        QCOMPARE(addresses, 12 + 12 + 4 + 13);
        QCOMPARE(separators, 3);
    }

    // For a profile whose values are short, typing stops at the field limits. Twenty-six letters
    // typed into the cleared user name leave the first 15. The password field still holds "pw", so
    // only 16 of the typed letters fit before its total reaches 18.
    void typingStopsAtTheLimitsOfAShortValue() {
        Folder f;
        f.dir.write("profiles/Spare.ini", kSpare);
        f.settings.Profile = "Spare.ini";
        f.profiles.reloadConfig();
        ProfileWindow window(f.actions());
        auto* username = child<QLineEdit>(window, "username");
        username->clear();
        QTest::keyClicks(username, "abcdefghijklmnopqrstuvwxyz");
        QCOMPARE(username->text(), QString("abcdefghijklmno"));
        auto* password = child<QLineEdit>(window, "password");
        QTest::keyClicks(password, "abcdefghijklmnopqrstuvwxyz");
        QCOMPARE(password->text().size(), 18);
    }

    // With no profile in force, the window offers the first one. Saving it unchanged leaves
    // Main.ini byte for byte as written, makes it the profile in force, loads its values into
    // `config`, and closes the dialog as accepted.
    void savingUnchangedKeepsTheFileAndUsesTheProfile() {
        Folder f;
        f.twoProfiles();
        f.settings.Profile.clear();  // none in use yet: the window offers the first
        ProfileWindow window(f.actions());
        window.show();
        button(window, "&Save")->click();
        QCOMPARE(f.file("profiles/Main.ini"), std::string(kMain));
        QCOMPARE(f.settings.Profile, std::string("Main.ini"));
        QCOMPARE(f.config.username, std::string("AVeryLongAccountName"));
        QCOMPARE(f.config.home, std::string("Caf\xC3\xA9 Op"));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(f.cancels, 0);
    }

    // Switching rows writes the shown edits into Main.ini at once and loads Spare.ini. Its
    // `product=VD2D` selects `product4`, and `config` follows the switch. Escape then runs cancel
    // once, which brings back the config of the profile in force.
    void selectingAnotherProfileSavesTheShownOneAndCancelRestoresTheOneInForce() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        window.show();
        child<QLineEdit>(window, "home")->setText("New Home");
        child<QListWidget>(window, "profiles")->setCurrentRow(1);
        QCOMPARE(f.ini.ReadIniValue("Config", "home", "profiles/Main.ini"), std::string("New Home"));
        QCOMPARE(child<QLineEdit>(window, "username")->text(), QString("spare"));
        QCOMPARE(child<QLineEdit>(window, "name")->text(), QString("Spare.ini"));
        QVERIFY(child<QRadioButton>(window, "product4")->isChecked());
        QCOMPARE(f.config.username, std::string("spare"));

        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(f.cancels, 1);
        QVERIFY(!window.isVisible());
        QCOMPARE(f.config.username, std::string("AVeryLongAccountName"));
    }

    // Removal asks first. Cancel keeps the file, and `QTRY_VERIFY` polls until the question is
    // gone. Ok deletes Main.ini and moves the list to Spare.ini, now row 0.
    void removeAsksFirstAndThenShowsTheNextProfile() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        window.show();
        button(window, "Remove Profile")->click();
        QMessageBox* box = question(window);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Quarvel Profile Manager"));
        QCOMPARE(box->text(), QString("Are you sure you want to delete Main.ini?"));
        box->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!question(window));
        QVERIFY(f.dir.exists("profiles/Main.ini"));

        button(window, "Remove Profile")->click();
        question(window)->button(QMessageBox::Ok)->click();
        QVERIFY(!f.dir.exists("profiles/Main.ini"));
        auto* list = child<QListWidget>(window, "profiles");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(child<QLineEdit>(window, "username")->text(), QString("spare"));
        // Saving now writes the shown profile into its own file only.
        button(window, "&Save")->click();
        QCOMPARE(f.ini.ReadIniValue("Config", "username", "profiles/Spare.ini"), std::string("spare"));
        QVERIFY(!f.dir.exists("profiles/Main.ini"));
    }

    // Adding appends "New Profile.ini" as row 2, selects it and creates its file. Renaming it to
    // "spare", which matches the existing Spare.ini apart from case, yields "spare~.ini".
    void addAndRenameShowTheNewNames() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        auto* list = child<QListWidget>(window, "profiles");
        button(window, "Add New Profile")->click();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QString("New Profile.ini"));
        QCOMPARE(list->currentRow(), 2);
        QVERIFY(f.dir.exists("profiles/New Profile.ini"));
        child<QLineEdit>(window, "name")->setText("spare");
        button(window, "Rename Profile")->click();
        QCOMPARE(list->item(2)->text(), QString("spare~.ini"));
        QVERIFY(f.dir.exists("profiles/spare~.ini"));
    }

    // The list has focus first. Down moves to Spare.ini and loads it, and Tab goes next to the
    // name field. Return in the server box presses the default button, which saves and puts
    // Spare.ini in force.
    void keyboardAlone() {
        Folder f;
        f.twoProfiles();
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        ProfileWindow window(f.actions(), &owner);
        window.present();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), child<QListWidget>(window, "profiles"));
        QVERIFY(window.minimumSize() == window.maximumSize());  // fixed by its layout
        QVERIFY(qAbs(window.frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the list: the next profile
        QCOMPARE(child<QLineEdit>(window, "username")->text(), QString("spare"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "name"));
        // Enter in the server box presses the default button.
        child<QComboBox>(window, "server")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
        QCOMPARE(f.settings.Profile, std::string("Spare.ini"));
    }

    // Hiding through the hot key must not run the cancel action. Calling it again on a hidden
    // window changes nothing.
    void hideHotKeyHidesWithoutCancelling() {
        Folder f;
        f.twoProfiles();
        ProfileWindow window(f.actions());
        window.show();
        window.hideIfVisible();
        QVERIFY(!window.isVisible());
        QCOMPARE(f.cancels, 0);
        window.hideIfVisible();  // already hidden: nothing
        QCOMPARE(f.cancels, 0);
    }

    // With no profiles at all, the list offers a single "Quarvel.ini". Filling in the account and
    // saving creates that file, writes `product1` as PXES and `plugNo` as False, and makes it the
    // profile in force.
    void anEmptyFolderOffersQuarvelIni() {
        Folder f;
        ProfileWindow window(f.actions());
        auto* list = child<QListWidget>(window, "profiles");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("Quarvel.ini"));
        QVERIFY(child<QLineEdit>(window, "username")->text().isEmpty());
        child<QLineEdit>(window, "username")->setText("bob");
        child<QLineEdit>(window, "password")->setText("pw");
        child<QLineEdit>(window, "cdkey")->setText("k");
        child<QRadioButton>(window, "product1")->setChecked(true);
        child<QRadioButton>(window, "plugNo")->setChecked(true);
        button(window, "&Save")->click();
        QCOMPARE(f.ini.ReadIniValue("Config", "username", "profiles/Quarvel.ini"), std::string("bob"));
        QCOMPARE(f.ini.ReadIniValue("Config", "product", "profiles/Quarvel.ini"), std::string("PXES"));
        QCOMPARE(f.ini.ReadIniValue("Config", "plug", "profiles/Quarvel.ini"), std::string("False"));
        QCOMPARE(f.settings.Profile, std::string("Quarvel.ini"));
    }
};

// `QTEST_MAIN` supplies `main` to run each slot as a test. The moc include is needed because the
// `Q_OBJECT` class is declared in this file.
QTEST_MAIN(ProfileWindowTest)
#include "profile_window_test.moc"
