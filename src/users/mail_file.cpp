/*
 * Converts between mail.dat's fixed 300-byte records and MailRecord values, following the layout
 * in mail_file.h. The header's record number is read as a little-endian int16. mailCount clamps it
 * to the whole records present, and mailRecordBytes with decodeMailRecord turns message i into
 * trimmed fields. encodeMailRecord, encodeMailHeader and encodeInt16 build the bytes that sends
 * and clears write. mailBoxFault checks a loaded box against what these encoders produce.
 */
#include "users/mail_file.h"

#include <algorithm>

#include "core/text.h"

namespace quarvel {
namespace {

// The offsets give To 0–23, From 24–47, Time 48–62 and Message 63–262, so the fields end where the
// Read mark at kMailReadOffset begins.
constexpr size_t kToOffset = 0, kFromOffset = 24, kTimeOffset = 48, kMessageOffset = 63;
constexpr size_t kNameSize = 24, kTimeSize = 15, kMessageSize = 200;

int16_t readInt16(std::string_view bytes, size_t at) {
    // Each byte is cast to uint8_t before shifting so high bytes do not sign-extend; FF FF reads
    // as -1. The caller must supply at + 1 within bytes.
    const auto lo = static_cast<uint8_t>(bytes[at]);
    const auto hi = static_cast<uint8_t>(bytes[at + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

void putField(std::string& record, size_t at, size_t size, std::string_view text) {
    // Longer text is cut to size and shorter text is padded with blanks. record must already hold
    // at + size bytes.
    const std::string_view cut = text.substr(0, size);
    std::copy(cut.begin(), cut.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(at + cut.size()), size - cut.size(), ' ');
}

std::string field(std::string_view record, size_t at, size_t size) {
    return std::string(trim(record.substr(at, size)));
}

}  // namespace

int mailHeader(std::string_view bytes) {
    // A file shorter than two bytes, such as an empty new one, reads as header 1, meaning no
    // messages.
    if (bytes.size() < 2) return 1;
    return std::max<int>(readInt16(bytes, 0), 1);
}

size_t mailCount(std::string_view bytes) { return mailCount(bytes, bytes.size()); }

size_t mailCount(std::string_view head, size_t size) {
    // Header 5 in a 1000-byte file gives 3 whole records, so last is 3 and 2 messages are counted.
    // A header of 1, or a file under two records, gives 0.
    const size_t whole = size / kMailRecordSize;
    const size_t last = std::min(static_cast<size_t>(mailHeader(head)), whole);
    return last > 1 ? last - 1 : 0;
}

bool mailHeaderDamaged(std::string_view bytes) { return mailHeaderDamaged(bytes, bytes.size()); }

bool mailHeaderDamaged(std::string_view head, size_t size) {
    // The box must be at least a header plus one record long, so a new or empty file with a zero
    // header is not treated as damaged.
    return size >= 2 * kMailRecordSize && head.size() >= 2 && readInt16(head, 0) < 1;
}

std::optional<FileError> mailBoxFault(std::string_view bytes) {
    if (mailHeaderDamaged(bytes)) return kOverflow;
    for (size_t i = 0, n = mailCount(bytes); i < n; ++i) {
        // Only counted records are checked; bytes past the header's number are not.
        const int16_t mark = readInt16(mailRecordBytes(bytes, i), kMailReadOffset);
        if (mark != 0 && mark != -1) return kTypeMismatch;
    }
    return std::nullopt;
}

std::string_view mailRecordBytes(std::string_view bytes, size_t i) {
    // i + 1 skips the header record. substr returns a shorter view at the end of the file, so the
    // caller keeps i below mailCount.
    return bytes.substr((i + 1) * kMailRecordSize, kMailRecordSize);
}

MailRecord decodeMailRecord(std::string_view record) {
    return {field(record, kToOffset, kNameSize), field(record, kFromOffset, kNameSize),
            field(record, kTimeOffset, kTimeSize), field(record, kMessageOffset, kMessageSize),
            readInt16(record, kMailReadOffset) != 0};
}

std::string mailNameKey(std::string_view name) { return toLower(trim(name)); }

std::string encodeMailRecord(std::string_view to, std::string_view from, std::string_view time,
                             std::string_view message) {
    // Zero-filled, so the Read mark starts at 0 and the padding stays zero.
    std::string record(kMailRecordSize, '\0');
    putField(record, kToOffset, kNameSize, to);
    putField(record, kFromOffset, kNameSize, from);
    putField(record, kTimeOffset, kTimeSize, time);
    putField(record, kMessageOffset, kMessageSize, message);
    return record;  // Read stays 0: unread
}

std::string encodeInt16(int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    // Low byte first, matching readInt16; -1 becomes FF FF.
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

std::string encodeMailHeader(int last) {
    std::string header(kMailRecordSize, '\0');
    // Clamped to 1..32767 so the int16 cast never wraps.
    const std::string number = encodeInt16(static_cast<int16_t>(std::clamp(last, 1, kMailLastRecord)));
    header[0] = number[0];
    header[1] = number[1];
    return header;
}

}  // namespace quarvel
