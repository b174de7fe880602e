/*
 * Centres a window on its owner's frame while the owner is visible, otherwise on the owner's or
 * primary screen, then shows, raises, activates and focuses it.
 */
#include "ui/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quarvel::ui {

void presentWindow(QWidget& window, QWidget* owner, QWidget* focus) {
    window.adjustSize();
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) window.move(area.center() - window.rect().center());
    window.show();
    window.raise();
    window.activateWindow();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace quarvel::ui
