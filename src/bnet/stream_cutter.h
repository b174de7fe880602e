// Cuts the byte stream of a socket into whole packets: the one framer of the BNCS and the BNLS stream.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quarvel {

enum class CutOutcome {
    Ok,
    // A length field below the header size can never make progress: the stream is out of step and the
    // connection must go.
    Broken,
};

// Where a format keeps its 16-bit little-endian total length (header included).
struct FrameFormat {
    std::size_t headerSize;
    std::size_t lengthOffset;
};
// FF, id, WORD length, body
inline constexpr FrameFormat kBncsFrame{4, 2};
// WORD length, id, body
inline constexpr FrameFormat kBnlsFrame{3, 0};

class StreamFramer {
  public:
    // The view holds exactly one packet (header included) and is valid only during the call.
    using PacketHandler = std::function<void(std::string_view packet)>;

    StreamFramer(FrameFormat format, PacketHandler onPacket);

    // Appends the bytes and hands on every whole packet, in order. Called again from inside the handler,
    // it only appends: the running call cuts those bytes too, so packets never overtake each other.
    // On Broken the buffered bytes are dropped.
    [[nodiscard]] CutOutcome feed(std::string_view bytes);

    // Drops everything buffered; for a new connection. Safe to call from inside the handler: no packet
    // that was buffered before the call is handed on after it.
    void reset();

    [[nodiscard]] std::size_t buffered() const;

  private:
    CutOutcome cut();
    void settle();

    FrameFormat format_;
    PacketHandler onPacket_;
    std::string buffer_;
    std::size_t head_ = 0;  // start of the unread part of buffer_
    // While the handler runs it holds a view into buffer_, so arrivals and resets wait here until it returns.
    std::string arrived_;
    bool resetRequested_ = false;
    bool cutting_ = false;
};

// The chat socket's framer.
class BnetStreamCutter : public StreamFramer {
  public:
    explicit BnetStreamCutter(PacketHandler onPacket) : StreamFramer(kBncsFrame, std::move(onPacket)) {}
};

}  // namespace quarvel
