/*
 * Moves length-prefixed frames over a stream socket: send writes a whole byte string, looping over
 * partial writes, and receive gathers bytes until a complete frame sits at the read position. A
 * frame is a 4-byte little-endian length followed by that many body bytes. receive returns a view
 * into its buffer and advances start_, so the view lasts only until the next receive. With a
 * deadline, sends use non-blocking writes plus poll, and receives put a kSlice receive timeout on
 * the socket.
 */
#include "scripting/frame_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "scripting/script_wire.h"

namespace quarvel {

FrameSocket::~FrameSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool FrameSocket::send(std::string_view frame, Deadline deadline) {
    // With a deadline the write never blocks: a peer that stops reading would hold this end for good.
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    while (!frame.empty()) {
        const ssize_t n = ::send(fd_, frame.data(), frame.size(), flags);
        if (n < 0 && errno == EINTR) continue;
        // The socket buffer is full: wait for room in polls of at most kSlice, recomputing the
        // time left each round.
        if (n < 0 && deadline && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Rounded up, so a fraction of a millisecond still counts as time left rather than 0.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), kSlice.count()))) < 0 &&
                errno != EINTR)
                return false;
            continue;
        }
        // A zero-byte write or any other error means the peer is gone.
        if (n <= 0) return false;
        frame.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

FrameSocket::Status FrameSocket::receive(std::string_view& body, Deadline deadline) {
    // Consumed bytes are dropped only once they are at least half the buffer. This runs on entry,
    // when the previous body view is no longer promised.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    for (;;) {
        const size_t have = buffer_.size() - start_;
        if (have >= 4) {
            const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data() + start_);
            // Bytes 05 00 00 00 give length 5, so this frame needs 9 bytes in the buffer.
            const uint32_t length = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
            // After a zero or oversized length the stream cannot be resynchronised, so it counts
            // as closed.
            if (length == 0 || length > script_wire::kMaxFrame) return Status::Closed;
            if (have >= 4 + static_cast<size_t>(length)) {
                body = std::string_view(buffer_).substr(start_ + 4, length);
                start_ += 4 + length;
                return Status::Frame;
            }
        }
        if (deadline) {
            // The receive below gives up after kSlice, so the deadline is looked at that often without a
            // wait call of its own for every message.
            if (std::chrono::steady_clock::now() >= *deadline) return Status::TimedOut;
            // The option is set once and kept across calls with a deadline; if it cannot be set
            // the wait could not be bounded, so this reports Closed.
            if (!sliced_) {
                const timeval slice{0, static_cast<suseconds_t>(kSlice.count() * 1000)};
                sliced_ = ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0;
                if (!sliced_) return Status::Closed;
            }
        } else if (sliced_) {
            // A zero timeval means no timeout, so calls without a deadline block again.
            const timeval forever{0, 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &forever, sizeof forever);
            sliced_ = false;
        }
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // EAGAIN here is the kSlice timeout expiring; the loop goes back to check the deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return Status::Closed;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace quarvel
