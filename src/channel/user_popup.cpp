/*
 * Builds the command text the popup menu hands on: each item's word from a fixed table, then the
 * user's name; whisper puts its prefix before typed input.
 */
#include "channel/user_popup.h"

#include <utility>

namespace quarvel {

std::string userPopupCommand(UserPopupCommand item, std::string_view name) {
    static constexpr std::pair<UserPopupCommand, const char*> kWords[] = {
        {UserPopupCommand::Ban, "/ban "},
        {UserPopupCommand::Kick, "/kick "},
        {UserPopupCommand::Squelch, "/squelch "},
        {UserPopupCommand::Unsquelch, "/unsquelch "},
        {UserPopupCommand::Safelist, "/safeadd "},
        {UserPopupCommand::Shitlist, "/shitlist "},
        {UserPopupCommand::Designate, "/designate "},
        {UserPopupCommand::Whois, "/whois "},
    };
    // Each word already ends in its blank, so Kick on "Bob" yields "/kick Bob".
    for (const auto& [each, word] : kWords)
        if (each == item) return word + std::string(name);
    return std::string(name);  // unreachable: every item has its row
}

std::string whisperInput(std::string_view name, std::string_view input) {
    // An empty input still leaves the trailing blank: "/w Bob ".
    return "/w " + std::string(name) + " " + std::string(input);
}

}  // namespace quarvel
