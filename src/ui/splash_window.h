// The start-up splash: borderless and black, gone after five seconds or at the first click or key.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace quarvel::ui {

struct AppVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

class SplashWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kLifetimeMs = 5000;

    // A top-level window; with a parent it stays above it. Deletes itself when closed.
    explicit SplashWindow(AppVersion version, QWidget* parent = nullptr);

    // Called once, when the window closes.
    void setClosedCallback(std::function<void()> closed) { closed_ = std::move(closed); }
    [[nodiscard]] QString versionText() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* version_;
    QTimer* timer_;
    std::function<void()> closed_;
    bool closedOnce_ = false;
};

}  // namespace quarvel::ui
