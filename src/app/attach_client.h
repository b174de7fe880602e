// `quarvel --attach`: a terminal on a running bot's control socket. The bot's console comes out on
// standard output, lines typed on standard input go to the bot; the end of input detaches and leaves the
// bot running.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace quarvel {

// The text without the colour sequences of the console lines.
[[nodiscard]] std::string withoutColours(std::string_view text);

// Runs until the terminal detaches or the bot goes; the exit status. Needs a QCoreApplication.
int runAttached(const std::filesystem::path& folder, bool colour, std::ostream& errors);

}  // namespace quarvel
