// What the server's own texts tell about it: servers of the open family keep a line quota of their own and
// say so in their quota errors, and greet with welcome and version lines of their own shape.
#pragma once

#include <string_view>

namespace quarvel {

// One of the texts with which a server drops a line for its quota.
[[nodiscard]] bool isQuotaError(std::string_view text);

// An error or information text that only a server of the open family sends: a quota error, its welcome
// "Hello NAME, welcome to SERVER!", or its version line "Running version VERSION on HOST.".
[[nodiscard]] bool showsOpenFamily(std::string_view text);

}  // namespace quarvel
