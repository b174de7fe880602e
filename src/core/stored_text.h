// Text the bot keeps and says again later (user names, ranks, flags, greet and idle templates, list entries,
// the home channel, the trigger) must stay one line of words: a CR or LF in it would become a line of its
// own, possibly a server command, when the text is said or written back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

// Whether the text holds a byte that may not be stored: CR, LF, NUL and the other control bytes below 32,
// except TAB.
[[nodiscard]] bool holdsControlBytes(std::string_view text);

// The answer to give when `value` may not be stored as the named field ("rank", "greet message"), e.g.
// "The rank cannot contain line breaks or control characters."; nullopt when it may.
[[nodiscard]] std::optional<std::string> refuseStoredText(std::string_view field, std::string_view value);

// One line of an answer: a CR or LF that came with the words becomes a blank.
[[nodiscard]] std::string asOneLine(std::string text);

}  // namespace quarvel
