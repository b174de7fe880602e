// The program's icon in the desktop's notification area while enabled, with a tool tip, turning the
// clicks on it into plain events for its owner (the main window shows itself from there).
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;

namespace quarvel::ui {

class TrayControl : public QObject {
    Q_OBJECT

  public:
    // The tray shows no more of a tool tip.
    static constexpr int kMaxToolTip = 63;

    struct Events {
        std::function<void(int button)> mouseDown;  // 1 left, 2 right
        std::function<void(int button)> mouseUp;
        std::function<void()> dblClick;
    };

    explicit TrayControl(const QIcon& icon, bool enabled = true, QObject* parent = nullptr);

    void setToolTipText(const QString& text);
    [[nodiscard]] QString toolTipText() const { return toolTip_; }
    // The icon is in the tray while enabled.
    void setEnabled(bool enabled);
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEvents(Events events) { events_ = std::move(events); }
    // The right button's menu; the desktop opens it itself.
    void setMenu(QMenu* menu);
    void setIcon(const QIcon& icon) { icon_.setIcon(icon); }

    [[nodiscard]] QSystemTrayIcon& systemIcon() { return icon_; }
    // Whether the desktop has a notification area at all.
    [[nodiscard]] static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

  private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    QString toolTip_;
    bool enabled_ = false;
    Events events_;
};

}  // namespace quarvel::ui
