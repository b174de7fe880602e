/*
 * Builds and parses little-endian fields over a QByteArray. WireWriter appends and returns itself
 * so calls chain, and WireReader consumes from a cursor and latches a failure flag. Wider integers
 * are made from narrower ones, low part first: a qword as two dwords, a dword as two words, a word
 * as two bytes. bncsFrame and bnlsFrame wrap a body in the two header layouts, which RawClient
 * parses back with WireReader.
 */
#include "fakes/loopback/wire.h"

namespace quarvel::test {

WireWriter& WireWriter::byte(std::uint8_t v) {
    data_.append(static_cast<char>(v));
    return *this;
}

// Low byte first: 0x1234 writes 0x34 then 0x12.
WireWriter& WireWriter::word(std::uint16_t v) { return byte(v & 0xFF).byte(v >> 8); }

WireWriter& WireWriter::dword(std::uint32_t v) {
    return word(static_cast<std::uint16_t>(v & 0xFFFF)).word(static_cast<std::uint16_t>(v >> 16));
}

WireWriter& WireWriter::qword(std::uint64_t v) {
    return dword(static_cast<std::uint32_t>(v)).dword(static_cast<std::uint32_t>(v >> 32));
}

WireWriter& WireWriter::bytes(std::span<const std::uint8_t> v) {
    data_.append(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
    return *this;
}

WireWriter& WireWriter::bytes(const QByteArray& v) {
    data_.append(v);
    return *this;
}

WireWriter& WireWriter::text(std::string_view v) {
    data_.append(v.data(), static_cast<qsizetype>(v.size()));
    return *this;
}

WireWriter& WireWriter::ntString(std::string_view v) { return text(v).byte(0); }

// Checks room without moving pos_; callers advance it. Once ok_ is false every later take fails
// even if bytes remain, and comparing against size - pos_ avoids adding to pos_.
bool WireReader::take(qsizetype count) {
    if (!ok_ || count > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t WireReader::byte() {
    if (!take(1)) return 0;
    return static_cast<std::uint8_t>(data_[pos_++]);
}

std::uint16_t WireReader::word() {
    if (!take(2)) return 0;
    const std::uint16_t lo = byte();
    // lo is read in its own statement because the two operands of | are unsequenced, which would
    // leave the order of the byte() calls open; take(2) has already made both reads succeed.
    return static_cast<std::uint16_t>(lo | byte() << 8);
}

std::uint32_t WireReader::dword() {
    if (!take(4)) return 0;
    const std::uint32_t lo = word();
    return lo | std::uint32_t{word()} << 16;
}

std::uint64_t WireReader::qword() {
    if (!take(8)) return 0;
    const std::uint64_t lo = dword();
    return lo | std::uint64_t{dword()} << 32;
}

QByteArray WireReader::bytes(qsizetype count) {
    if (!take(count)) return {};
    const QByteArray out = data_.mid(pos_, count);
    pos_ += count;
    return out;
}

// The terminator is not part of the result and the cursor lands past it: from "ab\0c" this returns
// "ab" and leaves pos_ at 3.
std::string WireReader::ntString() {
    const qsizetype end = ok_ ? data_.indexOf('\0', pos_) : -1;
    if (end < 0) {
        ok_ = false;
        return {};
    }
    std::string out(data_.constData() + pos_, static_cast<std::size_t>(end - pos_));
    pos_ = end + 1;
    return out;
}

// The length field is body size plus 4 truncated to 16 bits, so bodies over 65531 bytes wrap.
QByteArray bncsFrame(std::uint8_t id, const QByteArray& body) {
    return WireWriter()
        .byte(0xFF)
        .byte(id)
        .word(static_cast<std::uint16_t>(body.size() + 4))
        .bytes(body)
        .data();
}

// For example, id 0x10 with a 2-byte body gives 05 00 10 followed by the body.
QByteArray bnlsFrame(std::uint8_t id, const QByteArray& body) {
    return WireWriter().word(static_cast<std::uint16_t>(body.size() + 3)).byte(id).bytes(body).data();
}

QByteArray toByteArray(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Lowercase hex, two digits per byte.
std::string hexOf(const QByteArray& bytes) { return bytes.toHex().toStdString(); }

}  // namespace quarvel::test
