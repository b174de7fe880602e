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

// Whether the line, said as it is, would reach the server as a command: its first byte after any blanks
// is "/".
[[nodiscard]] bool beginsWithSlash(std::string_view line);

// A line that begins with somebody's words must not begin with "/": said as it is it would become a server
// command with nobody's access checked. Its leading slashes go, with any blanks before them.
[[nodiscard]] std::string withoutLeadingSlash(std::string line);

}  // namespace quarvel
