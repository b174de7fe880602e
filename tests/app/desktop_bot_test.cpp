// The bot wired to its whole desktop interface: start states and the window's controls reaching the bot.
#include "app/desktop_bot.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <fstream>
#include <iostream>

#include "fakes/temp_folder.h"
#include "ui/chat_view.h"
#include "ui/clan_list_view.h"
#include "ui/tray_control.h"
#include "ui/user_list.h"

using quarvel::DesktopBot;
using quarvel::WindowState;

class DesktopBotTest : public QObject {
    Q_OBJECT

  private slots:
    // StartStatus=1 with a tray available sends the window to the tray, and startupDone is true as
    // soon as start returns.
    void minimisedStartWaitsInTheTrayWithTheStartupDone() {
        quarvel::test::TempFolder dir;
        dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\n");
        DesktopBot desktop(dir.path(), dir.path(), std::cerr);
        desktop.window().setTrayAvailable(true);
        desktop.start();
        QVERIFY(desktop.bot().startupDone());
        // QTRY_VERIFY retries until the window is hidden, so hiding may finish after start
        // returns.
        QTRY_VERIFY(!desktop.window().isVisible());
        QVERIFY(desktop.window().tray().enabled());
        QCOMPARE(desktop.window().windowState(), WindowState::Minimised);
        QVERIFY(desktop.window().splash() == nullptr);

        // Activating the tray icon shows the window again and disables the tray icon.
        emit desktop.window().tray().systemIcon().activated(QSystemTrayIcon::Trigger);
        QVERIFY(desktop.window().isVisible());
        QVERIFY(!desktop.window().tray().enabled());
        desktop.bot().shutdown();
    }

    void windowControlsReachTheBot() {
        quarvel::test::TempFolder dir;
        dir.write("settings.ini", "[Options]\r\nGetNews=False\r\nHideKey=72\r\n");
        DesktopBot desktop(dir.path(), dir.path(), std::cerr);
        auto& window = desktop.window();
        // Without a tray, the window stays on screen and startup completes once it is exposed.
        window.setTrayAvailable(false);
        desktop.start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(desktop.bot().startupDone());

        // Ctrl+J in the input line turns join and leave messages off; the chat view is flushed
        // before its document is read.
        QTest::keyClick(&window.inputLine(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(!desktop.bot().settings().JoinLeaveMsg);
        window.chatView().flush();
        QVERIFY(window.chatView().document()->toPlainText().contains("-- Join/Leave Messages Disabled --"));

        // Switching tabs away and back refreshes the heading, which counts zero users before any
        // channel is joined.
        window.userList().tabs().setCurrentIndex(1);
        window.userList().tabs().setCurrentIndex(0);
        QCOMPARE(window.userList().heading().text(), QString("  [0]"));  // no channel yet
        QCOMPARE(window.clanList().topLevelItemCount(), 0);

        // The hide hot key while visible; without a readable keyboard the bot minimises instead.
        QTest::keyClick(&window.inputLine(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        // The hot key reaches the bot, but with no readable keyboard the window is minimised
        // rather than hidden, so only "not Normal" is checked.
        QVERIFY(window.windowState() != WindowState::Normal);
        desktop.bot().shutdown();
    }
};

QTEST_MAIN(DesktopBotTest)
#include "desktop_bot_test.moc"
