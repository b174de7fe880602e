// Cuts the byte stream of the chat socket into whole BNCS packets.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quarvel {

enum class CutOutcome {
    Ok,
    // A length field below 4 can never make progress: the stream is out of step and the connection must go.
    Broken,
};

class BnetStreamCutter {
  public:
    // The view holds exactly one packet (header included) and is valid only during the call.
    using PacketHandler = std::function<void(std::string_view packet)>;

    explicit BnetStreamCutter(PacketHandler onPacket);

    // Appends the bytes and hands on every whole packet, in order. Called again from inside the handler,
    // it only appends: the running call cuts those bytes too, so packets never overtake each other.
    // On Broken the buffered bytes are dropped.
    [[nodiscard]] CutOutcome feed(std::string_view bytes);

    // Drops everything buffered; for a new chat connection. Safe to call from inside the handler.
    void reset();

    [[nodiscard]] std::size_t buffered() const;

  private:
    CutOutcome cut();
    void settle();

    PacketHandler onPacket_;
    std::string buffer_;
    std::size_t head_ = 0;  // start of the unread part of buffer_
    // While the handler runs it holds a view into buffer_, so arrivals and resets wait here until it returns.
    std::string arrived_;
    bool resetRequested_ = false;
    bool cutting_ = false;
};

}  // namespace quarvel
