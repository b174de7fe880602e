// libFuzzer target: arbitrary users.txt contents. Reading never fails hard, and whatever loads whole is
// written back so that it reads again as the same users in the same slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "users/users_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarvel;
    const UsersFileContents read = readUsersFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.error) return 0;
    UserTable table;
    for (const UserEntry& e : read.records) table.set(e.Name, e.Access, e.Flags, e.Rank);
    const UsersFileText text = writeUsersFile(table.entries());
    const UsersFileContents again = readUsersFile(text.bytes);
    if (again.error || again.records.size() != text.count) std::abort();
    size_t i = 0;
    for (const UserEntry& e : table.entries())
        if (!e.blank() && !(again.records[i++] == e)) std::abort();
    return 0;
}
