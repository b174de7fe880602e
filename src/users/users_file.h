// users.txt: one record per user, four comma-separated fields, the texts in double quotes with no escaping:
//   "Bob",100,"D","Chieftan"
// The reader takes fields in sequence, so four fields make a record however they are spread over lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_error.h"
#include "users/user_table.h"

namespace quarvel {

inline constexpr std::string_view kUsersFile = "users.txt";
inline constexpr std::string_view kUsersBackupFile = "users.txt.bak";

struct UsersFileContents {
    // Every record read before the end or the failure, blank names included.
    std::vector<UserEntry> records;
    std::optional<FileError> error;
};

// Never throws; a broken record stops the reading with `error` set.
[[nodiscard]] UsersFileContents readUsersFile(std::string_view bytes);
struct UsersFileText {
    std::string bytes;
    size_t count = 0;  // records written
};
// The non-blank slots, in slot order, one record each.
[[nodiscard]] UsersFileText writeUsersFile(const std::vector<UserEntry>& slots);

}  // namespace quarvel
