/*
 * Checks the splash window's look, its size before it is shown, its five-second self-close, and
 * that any click, double click or key closes it. Shown creates, shows and activates one splash on
 * the heap and counts the closed-callback calls. Because the splash deletes itself when it closes,
 * each test detects the close by the QPointer turning null and then expects exactly one callback.
 */
#include "ui/splash_window.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "ui/art_picture.h"

using quarvel::ui::ArtPicture;
using quarvel::ui::SplashWindow;

namespace {

struct Shown {
    // QPointer nulls itself when the widget is destroyed, which is how the tests observe
    // self-deletion.
    QPointer<SplashWindow> splash = new SplashWindow({1, 9, 0});
    int closed = 0;
    Shown() {
        splash->setClosedCallback([this] { ++closed; });
        splash->show();
        splash->activateWindow();
    }
    // Deleting the null left after self-deletion does nothing, so this only cleans up a splash
    // that never closed.
    ~Shown() { delete splash.data(); }
};

}  // namespace

class SplashWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void blackBorderlessWithTwoPicturesAndTheLabels() {
        Shown s;
        QVERIFY(s.splash->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(s.splash->palette().color(QPalette::Window), QColor(Qt::black));
        const auto pictures = s.splash->findChildren<ArtPicture*>();
        QCOMPARE(pictures.size(), 2);
        for (const ArtPicture* p : pictures) QVERIFY2(p->loaded(), qPrintable(p->objectName()));
        QCOMPARE(s.splash->findChild<QLabel*>("author")->text(), QString("by The-Zint"));
        // The {1, 9, 0} passed at construction shows up as "v1.9.0".
        QCOMPARE(s.splash->versionText(), QString("v1.9.0"));
    }

    void hasItsSizeBeforeItIsShown() {
        // The main window centres the splash on itself before showing it.
        SplashWindow w({1, 9, 0});
        QCOMPARE(w.size(), w.sizeHint());
    }

    void closesAfterFiveSecondsOnce() {
        Shown s;
        auto* timer = s.splash->findChild<QTimer*>();
        QVERIFY(timer && timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), SplashWindow::kLifetimeMs);
        QCOMPARE(SplashWindow::kLifetimeMs, 5000);
        // Emits the timer's timeout signal through the meta-object, standing in for the five
        // seconds of waiting.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));  // the five seconds are up
        QTRY_VERIFY(!s.splash);
        QCOMPARE(s.closed, 1);
    }

    void anyClickDoubleClickOrKeyClosesIt() {
        const struct {
            const char* name;
            const char* target;  // child to click, or "" for the window itself
            bool doubleClick;
            bool key;
        } cases[] = {
            {"click on the emblem", "emblem", false, false}, {"click on the name", "wordmark", false, false},
            {"click on the author", "author", false, false}, {"click on the window", "", false, false},
            {"double click", "version", true, false},        {"a key", "", false, true},
        };
        for (const auto& c : cases) {
            Shown s;
            QVERIFY2(QTest::qWaitForWindowExposed(s.splash), c.name);
            // An empty target string starts with its terminating zero, which selects the window
            // itself.
            QWidget* target = *c.target ? s.splash->findChild<QWidget*>(c.target) : s.splash.data();
            QVERIFY2(target, c.name);
            if (c.key)
                QTest::keyClick(target, Qt::Key_A);
            else if (c.doubleClick)
                QTest::mouseDClick(target, Qt::LeftButton);
            else
                QTest::mouseClick(target, Qt::LeftButton);
            QTRY_VERIFY2(!s.splash, c.name);
            QCOMPARE(s.closed, 1);
        }
    }
};

QTEST_MAIN(SplashWindowTest)
#include "splash_window_test.moc"
