// Reads the fields of one received packet with a cursor. Scripts' default: reads past the end find nothing.
// The connection's decoders read strictly: a missing field throws PacketOverflowError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// 0x800404B1 as the signed 32-bit number error reports show.
inline constexpr int32_t kEOPError = static_cast<int32_t>(0x800404B1u);

// Raised by a read past the end of a strict packet, or of any packet while RaiseOverflowErrors is on; the
// clan parser's error trap catches it.
class PacketOverflowError : public std::exception {
  public:
    [[nodiscard]] int32_t number() const noexcept { return kEOPError; }
    [[nodiscard]] std::string_view description() const noexcept { return what(); }
    [[nodiscard]] const char* what() const noexcept override { return "Trying to read past end of packet."; }
};

class Packet {
  public:
    Packet() = default;
    explicit Packet(std::string_view data) : data_(data) {}
    // For decoding received packets: every read past the end, Skip included, throws PacketOverflowError,
    // whatever RaiseOverflowErrors says.
    [[nodiscard]] static Packet strict(std::string_view data) {
        Packet p(data);
        p.strict_ = true;
        return p;
    }

    void SetData(std::string_view data) { data_.assign(data); }
    [[nodiscard]] const std::string& GetData() const { return data_; }
    [[nodiscard]] std::size_t LenData() const { return data_.size(); }

    // Each read that finds too few bytes returns 0 or empty and leaves the cursor where it was,
    // or throws PacketOverflowError when RaiseOverflowErrors is on.
    uint8_t GetByte();
    int16_t GetWORD();
    int32_t GetDWORD();
    // Up to the next zero byte, which is consumed but not returned.
    std::string GetString();
    std::string GetFixedString(std::size_t count);
    // Stops at the first string that is not there, so the list can hold fewer than count entries;
    // a count taken from the wire therefore cannot make it grow without bound.
    std::vector<std::string> GetStringArray(std::size_t count);

    // Unchecked unless strict: the cursor may pass the end, and every later read then finds nothing.
    void Skip(std::size_t count);

    [[nodiscard]] static constexpr int32_t EOPError() { return kEOPError; }
    // Offset of the next byte to read, 0 at the start.
    [[nodiscard]] std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = position; }
    [[nodiscard]] bool RaiseOverflowErrors() const { return raiseOverflowErrors_; }
    void SetRaiseOverflowErrors(bool on) { raiseOverflowErrors_ = on; }

  private:
    [[nodiscard]] std::size_t remaining() const;
    // Takes count bytes at the cursor, or reports the overflow and returns nothing.
    [[nodiscard]] std::string_view take(std::size_t count);
    void overflow() const;
    [[nodiscard]] std::optional<std::string> nextString();

    std::string data_;
    std::size_t position_ = 0;
    bool raiseOverflowErrors_ = false;
    bool strict_ = false;
};

}  // namespace quarvel
