// Clan tags as the clan packets carry them, and the names of clan ranks and member states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

// The four-byte wire form of a tag: the tag reversed and its outer blanks removed; a longer tag keeps the
// first four bytes after reversal. The server holds a tag as a number whose high byte is the first letter,
// so a shorter tag gets its zero bytes in front: "QVT" leaves as 0, T, V, Q. Zeros after the letters
// would make it read the tag as empty.
[[nodiscard]] std::string MakeClanDWORDString(std::string_view tag);
// A received tag as text, reversed. Short tags arrive with their zero bytes in front (0 T V Q is "QVT")
// or after the letters (R T S 0 is "STR"); a zero after the first letter ends the tag.
[[nodiscard]] std::string clanTagText(std::string_view wireTag);

// "Peon(Probation Period)", "Peon", "Grunt", "Shaman", "Chieftan" for 0 to 4, "?Rank" otherwise.
[[nodiscard]] std::string ClanRankName(int rank);
// "Offline", "Online", "In Channel", "In Public Game", "In Private Game" for 0, 1, 2, 3, 5;
// "Unknown Status" otherwise.
[[nodiscard]] std::string ClanStatusName(int status);

// Shaman and Chieftan lead the clan.
[[nodiscard]] constexpr bool isLeaderRank(int rank) { return rank == 3 || rank == 4; }

}  // namespace quarvel
