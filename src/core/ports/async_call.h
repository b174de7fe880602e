// The handle of one running asynchronous call (a download, a host look-up). It is move-only: destroying or
// resetting it cancels the call, and its callback never runs after that. Cancelling one call never touches
// another.
#pragma once

#include <functional>
#include <utility>

namespace quarvel {

class AsyncCall {
  public:
    AsyncCall() = default;
    // `cancel` stops the call; it is run at most once, and only while the call is still running.
    explicit AsyncCall(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~AsyncCall() { cancel(); }

    AsyncCall(AsyncCall&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    AsyncCall& operator=(AsyncCall&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    AsyncCall(const AsyncCall&) = delete;
    AsyncCall& operator=(const AsyncCall&) = delete;

    void cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    // Forgets the call without cancelling it, once its callback has run.
    void release() { cancel_ = nullptr; }
    [[nodiscard]] bool pending() const { return static_cast<bool>(cancel_); }

  private:
    std::function<void()> cancel_;
};

}  // namespace quarvel
