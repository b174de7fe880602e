// Little-endian field writer and reader and the two frame formats, written apart from the bot's codec so the
// fakes never share a framing fault with the code they test.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel::test {

class WireWriter {
  public:
    WireWriter& byte(std::uint8_t v);
    WireWriter& word(std::uint16_t v);
    WireWriter& dword(std::uint32_t v);
    WireWriter& qword(std::uint64_t v);
    WireWriter& bytes(std::span<const std::uint8_t> v);
    WireWriter& bytes(const QByteArray& v);
    WireWriter& text(std::string_view v);  // no terminator
    WireWriter& ntString(std::string_view v);

    const QByteArray& data() const { return data_; }

  private:
    QByteArray data_;
};

// A read past the end yields zeros and leaves ok() false for good, so a handler reads every field first and
// judges the packet once.
class WireReader {
  public:
    explicit WireReader(QByteArray data) : data_(std::move(data)) {}

    std::uint8_t byte();
    std::uint16_t word();
    std::uint32_t dword();
    std::uint64_t qword();
    QByteArray bytes(qsizetype count);
    std::string ntString();  // fails when no zero byte follows

    template <std::size_t N>
    std::array<std::uint8_t, N> array() {
        std::array<std::uint8_t, N> out{};
        const QByteArray raw = bytes(N);
        if (raw.size() == static_cast<qsizetype>(N)) std::copy(raw.begin(), raw.end(), out.begin());
        return out;
    }

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == data_.size(); }
    // Every field was there and nothing follows the last one.
    bool exact() const { return ok_ && atEnd(); }

  private:
    bool take(qsizetype count);

    QByteArray data_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// One packet as a fake server received it, header removed.
struct ReceivedPacket {
    std::uint8_t id = 0;
    QByteArray body;
};

// FF id len16 body; len counts the 4 header bytes.
QByteArray bncsFrame(std::uint8_t id, const QByteArray& body);
// len16 id body; len counts the 3 header bytes.
QByteArray bnlsFrame(std::uint8_t id, const QByteArray& body);

QByteArray toByteArray(std::span<const std::uint8_t> bytes);
std::string hexOf(const QByteArray& bytes);

}  // namespace quarvel::test
