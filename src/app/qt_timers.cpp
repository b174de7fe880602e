#include "app/qt_timers.h"

#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

namespace quarvel {
namespace {

// Shared with the tick slot, so a tick handler may destroy its own Timer.
struct TickState {
    std::function<void()> onTick;
    bool inTick = false;
};

class QtTimer : public Timer {
  public:
    QtTimer(std::string name, std::function<void()> onTick)
        : state_(std::make_shared<TickState>(TickState{std::move(onTick)})),
          timer_(std::make_unique<QTimer>()) {
        timer_->setObjectName(QString::fromStdString(name));
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [state = state_] {
            const std::shared_ptr<TickState> keep = state;
            if (!keep->onTick) return;
            keep->inTick = true;
            keep->onTick();
            keep->inTick = false;
        });
    }

    ~QtTimer() override {
        timer_->stop();
        // Deleting the QTimer from inside its own timeout would pull it out from under Qt.
        if (state_->inTick) timer_.release()->deleteLater();
    }

    void setInterval(uint32_t ms) override {
        interval_ = ms;
        if (enabled_) restart();
    }
    [[nodiscard]] uint32_t interval() const override { return interval_; }

    void setEnabled(bool enabled) override {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        restart();
    }
    [[nodiscard]] bool enabled() const override { return enabled_; }

  private:
    // Interval 0 means stopped: a QTimer with 0 would fire on every pass of the event loop.
    void restart() {
        if (enabled_ && interval_ > 0) {
            timer_->start(static_cast<int>(std::min<uint32_t>(interval_, INT_MAX)));
        } else {
            timer_->stop();
        }
    }

    std::shared_ptr<TickState> state_;
    std::unique_ptr<QTimer> timer_;
    uint32_t interval_ = 0;
    bool enabled_ = false;
};

}  // namespace

std::unique_ptr<Timer> QtTimers::createTimer(std::string name, std::function<void()> onTick) {
    return std::make_unique<QtTimer>(std::move(name), std::move(onTick));
}

}  // namespace quarvel
