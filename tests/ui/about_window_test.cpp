/*
 * Checks the about window with Qt Test. The first slot checks the title, the version text built
 * from {1, 9, 0}, the credits text, that both art pictures loaded, that the credits box is
 * read-only, the title-bar flags and that OK is the default button. The second slot opens a new
 * window for each way of closing it, waits until the window is active, sends the key or click, and
 * waits until the window is gone.
 */
#include "ui/about_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ui/art_picture.h"

using quarvel::ui::AboutWindow;
using quarvel::ui::ArtPicture;

class AboutWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void showsPicturesCreditsAndVersion() {
        AboutWindow w({1, 9, 0});
        QCOMPARE(w.windowTitle(), QString("About Quarvel"));
        QCOMPARE(w.versionText(), QString("Version 1.9.0"));
        QVERIFY(w.credits().contains("the Quarvel developers"));
        QVERIFY(w.credits().contains("http://www.quarvel.net"));
        const auto pictures = w.findChildren<ArtPicture*>();
        QCOMPARE(pictures.size(), 2);
        // The picture's object name is the failure message, so a picture that did not load is
        // named in the output.
        for (const ArtPicture* p : pictures) QVERIFY2(p->loaded(), qPrintable(p->objectName()));
        QVERIFY(w.findChild<QPlainTextEdit*>()->isReadOnly());
        // A title bar without any of the window boxes.
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(
            !(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
        QVERIFY(w.okButton().isDefault());
    }

    void enterEscapeAndOkCloseIt() {
        const struct {
            const char* name;
            Qt::Key key;  // Qt::Key_unknown: a click on "OK"
            bool focusOnCredits;
        } cases[] = {
            {"Enter", Qt::Key_Return, false},
            {"Escape", Qt::Key_Escape, false},
            {"Enter in the credits", Qt::Key_Return, true},
            {"Escape in the credits", Qt::Key_Escape, true},
            {"OK clicked", Qt::Key_unknown, false},
        };
        for (const auto& c : cases) {
            // A QPointer turns null once the window is deleted, so the final check can tell
            // closing with deletion apart from hiding. Each case needs a new window because the
            // one before it ends deleted.
            QPointer<AboutWindow> w = new AboutWindow({1, 9, 0});
            w->present();
            QVERIFY2(QTest::qWaitForWindowActive(w), c.name);
            // present() must leave focus on OK; Enter and Escape go there unless the case moves
            // focus to the credits.
            QCOMPARE(QApplication::focusWidget(), &w->okButton());
            QWidget* target = &w->okButton();
            if (c.focusOnCredits) {
                target = w->findChild<QPlainTextEdit*>();
                target->setFocus();
            }
            // Qt::Key_unknown marks the case that clicks OK instead of pressing a key.
            if (c.key == Qt::Key_unknown)
                QTest::mouseClick(target, Qt::LeftButton);
            else
                QTest::keyClick(target, c.key);
            QTRY_VERIFY2(!w, c.name);  // closed, and deleted with it
        }
    }
};

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
