// Turns process signals into calls on the event loop, where the bot may act on them safely.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <initializer_list>
#include <memory>

namespace quarvel {

// One per program: the handler reaches the event loop through a socket pair.
class SignalRelay {
  public:
    explicit SignalRelay(std::function<void(int signal)> onSignal);
    ~SignalRelay();
    SignalRelay(const SignalRelay&) = delete;
    SignalRelay& operator=(const SignalRelay&) = delete;

    // False when the signals cannot be relayed (they then keep their default action).
    bool watch(std::initializer_list<int> numbers);

  private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int fds_[2] = {-1, -1};
};

}  // namespace quarvel
