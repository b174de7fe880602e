// One end of the socket pair between the bot and its script host: whole frames out in one write each,
// frames in through a buffer, with a deadline for the wait.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

class FrameSocket {
  public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    enum class Status { Frame, Closed, TimedOut };

    explicit FrameSocket(int fd) : fd_(fd) {}  // takes the descriptor over
    ~FrameSocket();
    FrameSocket(const FrameSocket&) = delete;
    FrameSocket& operator=(const FrameSocket&) = delete;

    // False when the other end is gone, or has not taken the frame by `deadline` (none: waits for good).
    bool send(std::string_view frame, Deadline deadline = std::nullopt);
    // Waits for the next whole frame until `deadline` (none: for good). With Frame, `body` holds it (type
    // byte first) until the next call. A frame longer than the protocol allows counts as Closed.
    Status receive(std::string_view& body, Deadline deadline = std::nullopt);
    [[nodiscard]] int fd() const { return fd_; }

  private:
    static constexpr std::chrono::milliseconds kSlice{50};
    int fd_;
    bool sliced_ = false;  // receives give up after kSlice
    std::string buffer_;
    size_t start_ = 0;  // where the unread part of buffer_ begins
};

}  // namespace quarvel
