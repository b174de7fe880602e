// Clan tags as the clan packets carry them, and the names of clan ranks and member states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

// The four-byte wire form of a tag: the tag reversed, outer blanks removed, zero bytes appended up to four
// bytes; a longer tag keeps the first four bytes after reversal.
[[nodiscard]] std::string MakeClanDWORDString(std::string_view tag);
// A received tag as text: its bytes up to the first zero byte, reversed (R T S 0 is "STR").
[[nodiscard]] std::string clanTagText(std::string_view wireTag);

// "Peon(Probation Period)", "Peon", "Grunt", "Shaman", "Chieftan" for 0 to 4, "?Rank" otherwise.
[[nodiscard]] std::string ClanRankName(int rank);
// "Offline", "Online", "In Channel", "In Public Game", "In Private Game" for 0, 1, 2, 3, 5;
// "Unknown Status" otherwise.
[[nodiscard]] std::string ClanStatusName(int status);

// Shaman and Chieftan lead the clan.
[[nodiscard]] constexpr bool isLeaderRank(int rank) { return rank == 3 || rank == 4; }

}  // namespace quarvel
