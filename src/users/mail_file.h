// mail.dat: fixed records of 300 bytes, numbered from 1, text in the bot's 8-bit code page.
//   record 1, the header: offset 0, 2 bytes: number of the last record in use, int16 little-endian
//                         (1 when there is no message); the other 298 bytes unused
//   records 2 to that number, one message each:
//     0   24  To       recipient, left-aligned, blank-padded, cut at 24
//     24  24  From     sender, same layout
//     48  15  Time     "mm-dd hh:mm:ss" and one blank
//     63  200 Message  blank-padded, cut at 200
//     263 2   Read     int16: 0 unread, -1 (FF FF) read
//     265 35  padding
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_error.h"

namespace quarvel {

inline constexpr std::string_view kMailFile = "mail.dat";
inline constexpr std::string_view kMailWorkFile = "mail2.dat";
inline constexpr size_t kMailRecordSize = 300;
inline constexpr size_t kMailReadOffset = 263;
// The header is a signed 16-bit record number.
inline constexpr int kMailLastRecord = 32767;

struct MailRecord {
    std::string To, From, Time, Message;  // blanks trimmed
    bool read = false;
    bool operator==(const MailRecord&) const = default;
};

// The header number of a file's bytes: below 1 (a new, empty or damaged header) counts as 1.
[[nodiscard]] int mailHeader(std::string_view bytes);
// How many messages the file holds: records 2 to the header number, and only whole records present.
[[nodiscard]] size_t mailCount(std::string_view bytes);
// A header below 1 over a file that holds messages was wrapped or zeroed: the box is damaged, not empty,
// and neither a send nor a clear may write over it.
[[nodiscard]] bool mailHeaderDamaged(std::string_view bytes);
// Both from the file's first bytes and its whole size, for a send, which reads no more than the header.
[[nodiscard]] size_t mailCount(std::string_view head, size_t size);
[[nodiscard]] bool mailHeaderDamaged(std::string_view head, size_t size);
// Why a loaded box cannot be what the bot wrote: a damaged header (Overflow) or a counted message whose
// read mark is neither 0 nor -1 (Type mismatch); nullopt for a sound box, and for the shapes a cut-short
// write leaves (a part of a header or record, a header beyond the records present).
[[nodiscard]] std::optional<FileError> mailBoxFault(std::string_view bytes);
// Message i (0 for record 2) of a file holding at least i + 1 messages.
[[nodiscard]] std::string_view mailRecordBytes(std::string_view bytes, size_t i);
[[nodiscard]] MailRecord decodeMailRecord(std::string_view record);
// The key names are matched by: the field trimmed and lower-cased.
[[nodiscard]] std::string mailNameKey(std::string_view name);
[[nodiscard]] std::string encodeMailRecord(std::string_view to, std::string_view from, std::string_view time,
                                           std::string_view message);
// A header record stating `last` as the last record in use.
[[nodiscard]] std::string encodeMailHeader(int last);
[[nodiscard]] std::string encodeInt16(int16_t value);

}  // namespace quarvel
