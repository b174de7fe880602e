// What the user editor, the about window and the splash look like on a real X server.
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include "screenshot.h"
#include "ui/about_window.h"
#include "ui/splash_window.h"
#include "ui/user_editor_window.h"

using quarvel::UserField;
using quarvel::UserRow;

// Each slot builds one window, captures it through saveScreenshot and deletes it, so no window
// outlives its own test.
class EditorScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void userEditorWithADozenUsers() {
        // The twelve rows mix empty and non-empty third fields and include a negative second
        // field, so the picture shows every column in both cases.
        const std::vector<UserRow> rows = {
            {"Quarvel", "999", "Bot"},         {"Owner", "100", "Chieftan"}, {"Bob", "90", "Shaman"},
            {"alice@Azeroth", "80", "Shaman"}, {"Mordekai", "70", "Grunt"},  {"Zo\xeb", "60", "Grunt"},
            {"Tallish", "50", "Grunt"},      {"peon_42", "40", "Peon"},    {"x*Rogue", "30", "Peon"},
            {"Night-Owl", "20", ""},           {"lurker", "10", ""},         {"Squelched", "-1", "Outcast"},
        };
        auto* w = new quarvel::ui::UserEditorWindow(rows, {});
        // The QPointer becomes null if the window is deleted elsewhere first, and deleting null
        // does nothing.
        QPointer<quarvel::ui::UserEditorWindow> guard = w;
        w->present();
        // The owner has picked a user to edit.
        w->list(UserField::Name).setCurrentRow(4);
        QVERIFY(quarvel::test::saveScreenshot(*w, "user_editor"));
        delete guard.data();
    }

    void aboutWindow() {
        auto* w = new quarvel::ui::AboutWindow({1, 9, 0});
        QPointer<quarvel::ui::AboutWindow> guard = w;
        w->present();
        QVERIFY(quarvel::test::saveScreenshot(*w, "about_window"));
        delete guard.data();
    }

    void splashWindow() {
        auto* w = new quarvel::ui::SplashWindow({1, 9, 0});
        QPointer<quarvel::ui::SplashWindow> guard = w;
        // Unlike the other two windows, the splash is captured without calling present() first.
        QVERIFY(quarvel::test::saveScreenshot(*w, "splash_window"));
        delete guard.data();
    }
};

QTEST_MAIN(EditorScreenshotTest)
#include "editor_screenshot_test.moc"
