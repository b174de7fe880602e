// The scripts' text replace, with the parameters and rules of the common replace function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

// Returns `expression` from the 1-based position `start` on (the part before it is dropped), with at most
// `count` occurrences of `find` (-1: all) replaced, left to right. `compareMethod` 0 compares bytes, 1
// ignores letter case. An empty `find` leaves the text as it is. Throws ScriptFailure 5 for a start below 1,
// a count below -1 or another compare method.
[[nodiscard]] std::string DoReplace(std::string_view expression, std::string_view find,
                                    std::string_view replace, int32_t start = 1, int32_t count = -1,
                                    int32_t compareMethod = 0);

}  // namespace quarvel
