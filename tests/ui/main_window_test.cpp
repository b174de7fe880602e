#include "ui/main_window.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "core/colors.h"
#include "ui/chat_view.h"

using quarvel::WindowState;
using quarvel::ui::AppVersion;
using quarvel::ui::MainWindow;
using quarvel::ui::MainWindowActions;
namespace colors = quarvel::colors;

namespace {

constexpr AppVersion kVersion{1, 9, 0};

QAction* findAction(QWidget& window, const QString& text) {
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

QString outputDir() {
    const QString dir = qEnvironmentVariable("QUARVEL_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void menuItemsRunTheirActions() {
        MainWindow window(kVersion);
        QStringList ran;
        MainWindowActions actions;
        actions.reload = [&] { ran << "reload"; };
        actions.save = [&] { ran << "save"; };
        actions.news = [&] { ran << "news"; };
        actions.toggleChatWindow = [&] { ran << "chat"; };
        actions.quit = [&] { ran << "quit"; };
        window.setActions(actions);

        for (const char* text : {"&Reload", "&Save", "Get &News", "Disable Chat &GUI", "&Quit"}) {
            QAction* action = findAction(window, text);
            QVERIFY2(action, text);
            action->trigger();
        }
        QCOMPARE(ran, QStringList({"reload", "save", "news", "chat", "quit"}));

        window.setActions({});
        findAction(window, "&Save")->trigger();  // no callback: nothing happens
    }

    void ctrlLTogglesTheLock() {
        MainWindow window(kVersion);
        int toggles = 0;
        MainWindowActions actions;
        actions.toggleLock = [&] { ++toggles; };
        window.setActions(actions);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window.inputLine(), Qt::Key_L, Qt::ControlModifier);
        QTest::keyClick(&window.inputLine(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(toggles, 2);
    }

    void enterSendsTheLineAsWindows1252() {
        MainWindow window(kVersion);
        std::vector<std::string> sent;
        MainWindowActions actions;
        actions.inputLine = [&](std::string line) { sent.push_back(std::move(line)); };
        window.setActions(actions);

        window.inputLine().setText(QString::fromUtf8("/say café € 日"));
        QTest::keyClick(&window.inputLine(), Qt::Key_Return);
        QTest::keyClick(&window.inputLine(), Qt::Key_Enter);
        QCOMPARE(sent.size(), size_t{2});
        QCOMPARE(sent[0], std::string("/say caf\xE9 \x80 ?"));
        QCOMPARE(sent[1], std::string());
        QCOMPARE(window.inputLine().text(), QString());
    }

    void chatAndOpsOnlyModes() {
        MainWindow window(kVersion);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.applyChatWindowMode(false);
        QVERIFY(window.chatView().isHidden());
        QVERIFY(window.inputLine().isHidden());
        QCOMPARE(window.width(), 592);
        QCOMPARE(window.height(), window.menuBar()->sizeHint().height());
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.chatWindowAction().text(), QString("Enable Chat &GUI"));

        window.applyChatWindowMode(true);
        QVERIFY(!window.chatView().isHidden());
        QVERIFY(!window.inputLine().isHidden());
        QCOMPARE(window.size(), QSize(760, 463));
        QVERIFY(window.maximumWidth() > 760);
        QCOMPARE(window.chatWindowAction().text(), QString("Disable Chat &GUI"));
    }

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

    void boxesAnswerLaterThroughTheirCallback() {
        MainWindow window(kVersion);
        window.show();
        std::vector<std::optional<std::string>> inputs;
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
        QCOMPARE(inputs[0], std::optional<std::string>("n\xE9"));

        window.inputBox("p", "t", "", [&](std::optional<std::string> a) { inputs.push_back(a); });
        QTRY_VERIFY(window.findChild<QInputDialog*>());
        window.findChild<QInputDialog*>()->reject();
        QCOMPARE(inputs.size(), size_t{2});
        QCOMPARE(inputs[1], std::nullopt);

        std::vector<bool> answers;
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
        QPointer<quarvel::ui::SplashWindow> splash = window.splash();
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(splash->versionText(), QString("v1.9.0"));
        QVERIFY(splash->grab().save(outputDir() + "/splash_window.png"));

        QTest::keyClick(splash, Qt::Key_Space);
        QTRY_VERIFY(!splash);
        QTRY_COMPARE(splashClosed, 1);

        window.showSplash();
        splash = window.splash();
        QTest::mouseClick(splash->findChild<QLabel*>("version"), Qt::LeftButton);
        QTRY_VERIFY(!splash);
        QTRY_COMPARE(splashClosed, 2);
    }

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
