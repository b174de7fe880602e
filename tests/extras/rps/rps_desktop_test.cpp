// The menu item of the whole desktop bot opens the game window over the main window.
#include <QAction>
#include <QTest>
#include <iostream>

#include "app/desktop_bot.h"
#include "fakes/temp_folder.h"

class RpsDesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void theMenuItemOpensTheGameWindow() {
        quarvel::test::TempFolder dir;
        dir.write("settings.ini", "[Options]\r\nStartStatus=1\r\nGetNews=False\r\n");
        quarvel::DesktopBot desktop(dir.path(), dir.path(), std::cerr);
        desktop.start();
        QAction* item = nullptr;
        for (QAction* a : desktop.window().findChildren<QAction*>())
            if (a->text() == "Rock Paper Scissors!") item = a;
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QVERIFY(desktop.gameWindow().window() != nullptr);
        QVERIFY(desktop.gameWindow().window()->isVisible());
        QCOMPARE(desktop.gameWindow().window()->parentWidget(), &desktop.window());
        // Asking again brings the same window forward.
        auto* first = desktop.gameWindow().window();
        item->trigger();
        QCOMPARE(desktop.gameWindow().window(), first);
        desktop.bot().shutdown();
    }
};

QTEST_MAIN(RpsDesktopTest)
#include "rps_desktop_test.moc"
