#include "users/users_file.h"

#include <limits>
#include <variant>

#include "core/text.h"

namespace quarvel {
namespace {

// The four fields in file order; reader and writer both walk this table.
using Field = std::variant<std::string UserEntry::*, int16_t UserEntry::*>;
const Field kFields[] = {&UserEntry::Name, &UserEntry::Access, &UserEntry::Flags, &UserEntry::Rank};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Sign and digits only: a whole number, however long.
bool isWholeNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

struct Access {
    int16_t value = 0;
    std::optional<FileError> error;
};

// An empty field reads as 0; a fraction rounds half to even.
Access readAccess(std::string_view text) {
    if (trim(text).empty()) return {};
    if (const auto n =
            parseNumber(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()))
        return {static_cast<int16_t>(*n), std::nullopt};
    const bool number = isWholeNumber(text) || parseNumber(text, std::numeric_limits<int64_t>::min(),
                                                           std::numeric_limits<int64_t>::max());
    return {0, number ? kOverflow : kTypeMismatch};
}

class FieldReader {
  public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes), contentEnd_(bytes.size()) {
        while (contentEnd_ > 0 && (isBlank(bytes_[contentEnd_ - 1]) || isLineEnd(bytes_[contentEnd_ - 1])))
            --contentEnd_;
    }

    // Blank lines and blanks at the end of the file hold no further record.
    [[nodiscard]] bool atEnd() const { return pos_ >= contentEnd_; }

    // The next field, or nullopt when the file ends before it (or inside its quotes).
    std::optional<std::string_view> next() {
        while (pos_ < bytes_.size() && isBlank(bytes_[pos_])) ++pos_;
        if (pos_ == bytes_.size()) {
            // A comma closes the field before it, so the file may end with an empty last field.
            if (!afterComma_) return std::nullopt;
            afterComma_ = false;
            return std::string_view{};
        }
        std::string_view field;
        if (bytes_[pos_] == '"') {
            const size_t close = bytes_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return std::nullopt;
            field = bytes_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            // Anything between the closing quote and the delimiter is not part of the field.
            while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) ++pos_;
        } else {
            size_t end = pos_;
            while (end < bytes_.size() && bytes_[end] != ',' && !isLineEnd(bytes_[end])) ++end;
            field = trim(bytes_.substr(pos_, end - pos_));
            pos_ = end;
        }
        afterComma_ = false;
        if (pos_ < bytes_.size()) {
            if (bytes_[pos_] == ',') {
                afterComma_ = true;
                ++pos_;
            } else if (bytes_[pos_] == '\r') {
                ++pos_;
                if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
            } else {
                ++pos_;  // a lone line feed
            }
        }
        return field;
    }

  private:
    std::string_view bytes_;
    size_t contentEnd_;
    size_t pos_ = 0;
    bool afterComma_ = false;
};

}  // namespace

UsersFileContents readUsersFile(std::string_view bytes) {
    UsersFileContents out;
    FieldReader reader(bytes);
    while (!reader.atEnd()) {
        UserEntry entry;
        for (const Field& field : kFields) {
            const auto text = reader.next();
            if (!text) {
                out.error = kInputPastEnd;
                return out;
            }
            if (const auto* member = std::get_if<std::string UserEntry::*>(&field)) {
                // Only possible in an unquoted field; written back in quotes it would read as another
                // record, so the file is refused here rather than changed at the next save.
                if (text->find('"') != std::string_view::npos) {
                    out.error = kTypeMismatch;
                    return out;
                }
                entry.*(*member) = std::string(*text);
            } else {
                const Access access = readAccess(*text);
                if (access.error) {
                    out.error = access.error;
                    return out;
                }
                entry.*std::get<int16_t UserEntry::*>(field) = access.value;
            }
        }
        out.records.push_back(std::move(entry));
    }
    return out;
}

UsersFileText writeUsersFile(const std::vector<UserEntry>& slots) {
    UsersFileText text;
    std::string& out = text.bytes;
    for (const UserEntry& entry : slots) {
        if (entry.blank()) continue;
        ++text.count;
        bool first = true;
        for (const Field& field : kFields) {
            if (!first) out += ',';
            first = false;
            if (const auto* member = std::get_if<std::string UserEntry::*>(&field)) {
                out += '"';
                out += entry.*(*member);
                out += '"';
            } else {
                out += std::to_string(entry.*std::get<int16_t UserEntry::*>(field));
            }
        }
        out += "\r\n";
    }
    return text;
}

}  // namespace quarvel
