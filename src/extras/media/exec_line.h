// A program with its arguments as a desktop entry's Exec line writes them, split into the words a
// process is started with; no shell ever sees the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// Words are separated by blanks (space or tab); a word may be quoted in double quotes, inside which a
// backslash keeps the next of " ` $ \ as it is. Field codes (%f, %U, ...) standing as a word of their own
// are dropped, since the bot hands the player no files; "%%" is a "%". None for an empty line, an unclosed
// quote or a line that names no program.
[[nodiscard]] std::optional<std::vector<std::string>> splitExecLine(std::string_view line);

}  // namespace quarvel
