// The user list's popup menu as the owner's console: the command each item hands to the command parser
// for the selected user, and what the whisper item makes of the input line.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

enum class UserPopupCommand { Ban, Kick, Squelch, Unsquelch, Safelist, Shitlist, Designate, Whois };

// "/ban " + name and so on; the parser runs it as the bot's own name from the console.
[[nodiscard]] std::string userPopupCommand(UserPopupCommand item, std::string_view name);
// "/w " + name + " " in front of what the input line held.
[[nodiscard]] std::string whisperInput(std::string_view name, std::string_view input);

}  // namespace quarvel
