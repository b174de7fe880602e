// The name pattern match used by the lists, the roster and the user search: "*" any run of characters (also
// none), "?" exactly one, every other character itself by its code. "[", "]", "-" and "#" are common in
// names and clan tags, so they are escaped first and only ever match themselves.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// "[" "]" "-" "#" become the bytes 01 02 03 04.
[[nodiscard]] std::string EscapeWildcardText(std::string_view text);
// Escapes both sides, then matches. Case matters; callers lower-case both sides.
[[nodiscard]] bool WildcardMatch(std::string_view pattern, std::string_view text);
// Escapes only the text; the caller has escaped the pattern.
[[nodiscard]] bool WildcardMatchRaw(std::string_view pattern, std::string_view text);
// Both sides escaped already: one text tried against many stored patterns is escaped once.
[[nodiscard]] bool WildcardMatchEscaped(std::string_view pattern, std::string_view text);
// The pattern lower-cased and escaped already, the text as it is: each of its characters is lower-cased
// and escaped as the match reaches it, so a scan of many names copies none of them.
[[nodiscard]] bool WildcardMatchAnyCase(std::string_view pattern, std::string_view text);

}  // namespace quarvel
