/*
 * Shared helpers for secondary windows: centring and focusing them on show, building a
 * right-aligned OK/Cancel row, and setting one checked button in a group.
 */
#include "ui/dialog_support.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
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
    const auto centre = [&] {
        // Moves the window by the offset between the two centres, so the frame is centred rather
        // than the client area. For example, an area centre of (500,400), a frame centre of
        // (450,380) and a position of (300,200) give (350,220).
        if (area.isValid()) window.move(area.center() - window.frameGeometry().center() + window.pos());
    };
    centre();
    window.show();
    centre();  // the frame's size is known once the window is shown
    window.raise();
    window.activateWindow();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
}

DialogButtons dialogButtons(QWidget& parent, const QString& okCaption) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(okCaption, &parent);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), &parent);
    row->addWidget(ok);
    row->addWidget(cancel);
    // Both buttons are children of `parent`. The caller adds the row to a layout and connects the
    // buttons.
    return {row, ok, cancel};
}

void checkOnly(QButtonGroup& group, int id) {
    // While exclusive, the group would refuse to uncheck its checked button, and an id it lacks
    // would then leave that button checked.
    group.setExclusive(false);
    for (QAbstractButton* b : group.buttons()) b->setChecked(group.id(b) == id);
    group.setExclusive(true);
}

}  // namespace quarvel::ui
