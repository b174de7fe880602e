#include "ui/tray_control.h"

#include <QMenu>

namespace quarvel::ui {

TrayControl::TrayControl(const QIcon& icon, bool enabled, QObject* parent) : QObject(parent), icon_(icon) {
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayControl::activated);
    setEnabled(enabled);
}

void TrayControl::setToolTipText(const QString& text) {
    toolTip_ = text.left(kMaxToolTip);
    icon_.setToolTip(toolTip_);
}

void TrayControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    icon_.setVisible(enabled);
}

void TrayControl::setMenu(QMenu* menu) { icon_.setContextMenu(menu); }

void TrayControl::activated(QSystemTrayIcon::ActivationReason reason) {
    // Qt reports a finished left click, a double click and the context click; the press and release of
    // one click arrive together.
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            if (events_.mouseDown) events_.mouseDown(1);
            if (events_.mouseUp) events_.mouseUp(1);
            break;
        case QSystemTrayIcon::DoubleClick:
            if (events_.dblClick) events_.dblClick();
            break;
        case QSystemTrayIcon::Context:
            if (events_.mouseDown) events_.mouseDown(2);
            break;
        default:
            break;
    }
}

}  // namespace quarvel::ui
