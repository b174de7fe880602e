// Patterns of the classic "Like" comparison: "*" any run of characters (also none), "?" one character,
// "#" one digit, "[abc]" one character of a set, with ranges ("[a-z]") and "!" in front for the characters
// outside it ("[!0-9]"). Every other character matches itself by its code.
#pragma once

#include <string_view>

namespace quarvel {

// Case matters; callers lower-case both sides. A pattern with an unclosed "[" matches nothing.
[[nodiscard]] bool LikeMatch(std::string_view text, std::string_view pattern);

}  // namespace quarvel
