// Saves what a window looks like on the screen as <build>/screenshots/<name>.png.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace quarvel::test {

// Shows the window, waits until the X server has drawn it and grabs it from the screen (on the offscreen
// platform the widget renders itself instead). True when the PNG was written.
inline bool saveScreenshot(QWidget& window, const QString& name) {
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QTest::qWait(200);  // the last paint events and the window manager-less X server's expose
    QPixmap shot;
    QScreen* screen = window.screen();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen)
        shot = screen->grabWindow(window.winId());
    if (shot.isNull()) shot = window.grab();
    const QString dir = qEnvironmentVariable("QUARVEL_SCREENSHOTS", QDir::tempPath() + "/quarvel-screenshots");
    QDir().mkpath(dir);
    return !shot.isNull() && shot.save(dir + "/" + name + ".png");
}

}  // namespace quarvel::test
