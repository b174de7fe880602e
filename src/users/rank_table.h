// The rank table of ranks.txt: named ranks with their access, flags, safelisting and greeting, and which
// rank stands for each Warcraft III clan rank.
//   {Peon|20|C|False|Welcome}     a rank: Name|Access|UserFlags|Safelist|Greet, the closing brace dropped
//   [Peon]=Peon                   the rank that stands for a clan rank
// Any other line is a comment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

inline constexpr std::string_view kRanksFile = "ranks.txt";

struct RankEntry {
    std::string Name;  // compared without regard to case
    int16_t Access = 0;
    std::string UserFlags;
    bool Safelist = false;
    std::string Greet;
    bool operator==(const RankEntry&) const = default;
};

// Entry 0 is the highest rank; promotion moves towards it.
struct RankTable {
    std::vector<RankEntry> ranks;

    // Names without regard to case.
    [[nodiscard]] std::optional<size_t> firstNamed(std::string_view name) const;
    [[nodiscard]] std::optional<size_t> lastNamed(std::string_view name) const;
    // The first rank whose access is at or below `access`.
    [[nodiscard]] const RankEntry* firstAtOrBelow(int64_t access) const;
    bool operator==(const RankTable&) const = default;
};

// The Warcraft III clan ranks, numbered as the clan packets carry them.
enum class ClanRank : uint8_t { Probation = 0, Peon = 1, Grunt = 2, Shaman = 3, Chieftan = 4 };
inline constexpr size_t kClanRankCount = 5;

// Numbers 0 to 4; nullopt for any other.
[[nodiscard]] std::optional<ClanRank> clanRankFromNumber(int number);
// "Peon(Probation Period)", "Peon", "Grunt", "Shaman", "Chieftan", exactly.
[[nodiscard]] std::optional<ClanRank> clanRankFromText(std::string_view text);
[[nodiscard]] std::string_view clanRankText(ClanRank rank);

// For each clan rank the name of the table rank that stands for it; empty when the file gives none.
struct ClanRankMap {
    std::array<std::string, kClanRankCount> names;

    [[nodiscard]] const std::string& operator[](ClanRank r) const { return names[static_cast<size_t>(r)]; }
    [[nodiscard]] std::string& operator[](ClanRank r) { return names[static_cast<size_t>(r)]; }
    bool operator==(const ClanRankMap&) const = default;
};

// A field of a rank line that could not be read: the line and what was wrong, the two parts of its
// console message.
struct RankLineProblem {
    std::string line;
    std::string reason;
    bool operator==(const RankLineProblem&) const = default;
};

struct RanksFileContents {
    RankTable table;
    ClanRankMap map;
    std::vector<RankLineProblem> problems;  // in file order
};

// Never fails: a bad field is a problem and the rank keeps the fields that were read, except a rank whose
// name or flags hold a double quote, which users.txt could not store: it is left out.
[[nodiscard]] RanksFileContents readRanksFile(std::string_view bytes);

// The rank table display: one "Name|Access|UserFlags|Safelist|Greet" line per rank, then the five map lines.
[[nodiscard]] std::vector<std::string> rankTableLines(const RankTable& table, const ClanRankMap& map);
// The ranks answer: "Name/Access" items, four to an answer line.
[[nodiscard]] std::vector<std::string> rankListText(const RankTable& table);

}  // namespace quarvel
