/*
 * Converts clan tags between text and their four-byte wire form, and turns clan rank and member
 * status numbers into display names.
 */
#include "clan/clan_wire.h"

#include <algorithm>

#include "users/rank_table.h"

namespace quarvel {

std::string MakeClanDWORDString(std::string_view tag) {
    std::string wire(tag.rbegin(), tag.rend());
    const size_t first = wire.find_first_not_of(' ');
    // A tag that is empty or only blanks goes out as four zero bytes.
    if (first == std::string::npos) return std::string(4, '\0');
    // Example: " ab" reverses to "ba ", first is 0 and the last letter is at 1, so "ba" is kept
    // and padded to 0, 0, b, a.
    wire = wire.substr(first, std::min<size_t>(wire.find_last_not_of(' ') - first + 1, 4));
    return std::string(4 - wire.size(), '\0') + wire;
}

std::string clanTagText(std::string_view wireTag) {
    std::string_view tag = wireTag.substr(std::min(wireTag.find_first_not_of('\0'), wireTag.size()));
    tag = tag.substr(0, tag.find('\0'));
    return std::string(tag.rbegin(), tag.rend());
}

std::string ClanRankName(int rank) {
    if (const auto known = clanRankFromNumber(rank)) return std::string(clanRankText(*known));
    return "?Rank";
}

std::string ClanStatusName(int status) {
    switch (status) {
        case 0:
            return "Offline";
        case 1:
            return "Online";
        case 2:
            return "In Channel";
        case 3:
            return "In Public Game";
        case 5:
            return "In Private Game";
        default:
            return "Unknown Status";
    }
}

}  // namespace quarvel
