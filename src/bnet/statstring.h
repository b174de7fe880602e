// Decoding of the statstring each channel user carries: product, record, Warcraft III icon, level and clan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

// What a statstring may tell about a user. The caller passes the values it holds; those the statstring does
// not provide come back unchanged.
struct StatstringValues {
    std::string tier;     // Warcraft III icon tier, "1" to "6"
    std::string race;     // R, N, O, U, H or T; a letter not in the icon table stays as it came
    std::string clan;     // Warcraft III clan tag, in reading order
    int16_t level = 0;    // Warcraft III level; a field that is not a number from 0 to 32767 counts as 0
    std::string product;  // readable product code; "LPCW" for a tournament player, "FRCW" for a referee

    bool operator==(const StatstringValues&) const = default;
};

struct StatstringInfo {
    std::string description;  // "[Starcraft(12 wins)]", "[Diablo 2][WCG Player]", ...
    StatstringValues values;
    std::string notice;  // an unknown product or icon, to be written in white (#FFFFFF); empty when none
};

// The readable product code: the first four characters of the statstring, reversed ("RATS" gives "STAR").
[[nodiscard]] std::string productOfStatstring(std::string_view statstring);

// Never fails: a short, empty or malformed statstring gives a description from what is there.
[[nodiscard]] StatstringInfo ParseStatstring(std::string_view statstring, StatstringValues values = {});

}  // namespace quarvel
