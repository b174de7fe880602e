#include "bnet/statstring.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

namespace quarvel {

namespace {

// A statstring is the product code in wire order (reversed), then fields separated by single blanks:
//   "RATS 1500 3 12 0 0 0 0 0"   Starcraft: ladder rating in field 1, wins in field 3
//   "3RAW 2H 7 BAT"              Warcraft III: tier and race letter in field 1, level, clan reversed

enum class Extra { None, Record, Icon };

struct Race {
    char letter;
    std::string_view name;
};

constexpr Race kRaces[] = {
    {'R', "Random"}, {'N', "Night Elves"}, {'O', "Orc"}, {'U', "Undead"}, {'H', "Human"}, {'D', "Tournament"},
};

struct IconRow {
    char letter;
    std::array<std::string_view, 6> byTier;  // tier 1 first
};

constexpr IconRow kReignIcons[] = {
    {'R', {"Peon", "Green Dragon Whelp", "Blue Dragon", "Red Dragon", "Deathwing"}},
    {'N', {"Peon", "Archer", "Druid of the Claw", "Priestess of the Moon", "Furion Stormrage"}},
    {'O', {"Peon", "Grunt", "Tauren", "Far Seer", "Thrall"}},
    {'U', {"Peon", "Ghoul", "Abomination", "Lich", "Tichondrius"}},
    {'H', {"Peon", "Footman", "Knight", "Archmage", "Medivh"}},
};

constexpr IconRow kFrozenIcons[] = {
    {'R', {"Peon", "Myrmidon", "Siren", "Dragon Turtle", "Sea Witch", "Illidan"}},
    {'N', {"Peon", "Huntress", "Druid of the Talon", "Dryad", "Keeper of the Grove", "Maiev"}},
    {'O', {"Peon", "Troll Headhunter", "Shaman", "Spirit Walker", "Shadow Hunter", "Rexxar"}},
    {'U', {"Peon", "Crypt Fiend", "Banshee", "Destroyer", "Crypt Lord", "Sylvanas"}},
    {'H', {"Peon", "Rifleman", "Sorceress", "Spellbreak", "Blood Mage", "Jaina"}},
    {'D', {"Peon", "Felguard", "Infernal", "Doomguard", "Pit Lord", "Archimonde"}},
};

struct IconSet {
    std::span<const IconRow> rows;
    char tiers;
    // Only misses for this letter fall back to a tier 1 Random Peon; 0 means every miss does.
    char fallbackOnlyFor;
    std::string_view fallbackNotice;
};

constexpr IconSet kReignIconSet{kReignIcons, 5, 'H', "[Bot]Unknown WAR3 Statstring Format:"};
constexpr IconSet kFrozenIconSet{kFrozenIcons, 6, 0, "[Bot]Unknown W3XP Statstring Format:"};

constexpr char kFallbackTier = '1';
constexpr std::string_view kFallbackIcon = "Peon";
constexpr char kFallbackRace = 'R';

struct Product {
    std::string_view code;  // readable order
    std::string_view name;
    Extra extra;
    const IconSet* icons;
};

// The Warcraft III names end with a blank, so their descriptions show two before the "(".
constexpr Product kProducts[] = {
    {"STAR", "Starcraft", Extra::Record, nullptr},
    {"SEXP", "Starcraft Broodwar", Extra::Record, nullptr},
    {"D2DV", "Diablo 2", Extra::None, nullptr},
    {"D2XP", "Diablo 2 Expansion", Extra::None, nullptr},
    {"W2BN", "Warcraft II BNET Edition", Extra::None, nullptr},
    {"WAR3", "Warcraft III: Reign of Chaos ", Extra::Icon, &kReignIconSet},
    {"W3XP", "Warcraft III: Frozen Throne ", Extra::Icon, &kFrozenIconSet},
    {"CHAT", "Chat Client", Extra::None, nullptr},
    {"DRTL", "Diablo 1", Extra::None, nullptr},
    {"DSHR", "Diablo Shareware", Extra::None, nullptr},
    {"JSTR", "Starcraft Japan", Extra::None, nullptr},
    {"SSHR", "Starcraft Shareware", Extra::None, nullptr},
};

constexpr Product kUnknownProduct{"", "Unknown Client", Extra::None, nullptr};
constexpr std::string_view kUnknownProductNotice = "[Bot] Unknown statstring/client:";

// Searched in this order anywhere in the statstring; the code also becomes the product value.
struct TournamentMarker {
    std::string_view code;
    std::string_view tag;
};

constexpr TournamentMarker kTournamentMarkers[] = {
    {"LPCW", "[WCG Player]"},
    {"FRCW", "[WCG Referee]"},
};

// The statstring split at every blank; only the first four fields are ever read.
struct Fields {
    std::array<std::string_view, 4> first{};
    std::size_t last = 0;  // index of the last field

    [[nodiscard]] bool has(std::size_t index) const { return last >= index; }
};

Fields splitFields(std::string_view text) {
    Fields fields;
    fields.last = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
    for (std::size_t i = 0; i < fields.first.size(); ++i) {
        std::size_t blank = text.find(' ');
        fields.first[i] = text.substr(0, blank);
        if (blank == std::string_view::npos) break;
        text.remove_prefix(blank + 1);
    }
    return fields;
}

const Product* findProduct(std::string_view statstring) {
    const std::string code = productOfStatstring(statstring);
    auto it = std::find_if(std::begin(kProducts), std::end(kProducts),
                           [&](const Product& p) { return p.code == code; });
    return it != std::end(kProducts) ? &*it : nullptr;
}

const TournamentMarker* findTournamentMarker(std::string_view statstring) {
    for (const TournamentMarker& marker : kTournamentMarkers)
        if (statstring.find(marker.code) != std::string_view::npos) return &marker;
    return nullptr;
}

std::string_view raceName(char letter) {
    for (const Race& race : kRaces)
        if (race.letter == letter) return race.name;
    return {};
}

[[nodiscard]] bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, any length; a rating such as "-5" or "12x" is not above 0.
[[nodiscard]] bool isPositiveNumber(std::string_view text) {
    return allDigits(text) && text.find_first_not_of('0') != std::string_view::npos;
}

// A level that is not a plain number from 0 to 32767 counts as 0: a malformed statstring must not end the
// join handler half-way, and a value too large for 16 bits must not wrap into a negative level.
[[nodiscard]] int16_t parseLevel(std::string_view text) {
    if (!allDigits(text)) return 0;
    int value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > INT16_MAX) return 0;
    }
    return static_cast<int16_t>(value);
}

void appendRecord(std::string& description, const Fields& fields) {
    std::string_view wins = fields.has(3) ? fields.first[3] : "0";
    std::string_view rating = fields.has(1) ? fields.first[1] : "";
    description += '(';
    description += wins;
    description += " wins";
    if (isPositiveNumber(rating)) {
        description += " and ";
        description += rating;
        description += " rating on ladder";
    }
    description += ')';
}

// The open server family lets users pick an icon of its own: a four-letter code in wire order ("BKBK"),
// where the game's icons start with their tier digit.
[[nodiscard]] bool isCustomIcon(std::string_view iconField) {
    return iconField.size() == 4 && !(iconField[0] >= '0' && iconField[0] <= '9');
}

void appendCustomIcon(std::string& description, std::string_view iconField) {
    description += " (Custom Icon: ";
    description.append(iconField.rbegin(), iconField.rend());
    description += ')';
}

void appendIcon(std::string& description, StatstringInfo& info, std::string_view statstring,
                std::string_view iconField, const IconSet& set) {
    // Either character may be missing from a short field; a missing one leaves its value as passed.
    std::string_view tier = iconField.substr(0, 1);
    std::string_view letter = iconField.substr(std::min<std::size_t>(1, iconField.size()), 1);

    auto row = std::find_if(set.rows.begin(), set.rows.end(),
                            [&](const IconRow& r) { return letter == std::string_view(&r.letter, 1); });
    bool knownRace = row != set.rows.end();
    bool knownTier = !tier.empty() && tier[0] >= '1' && tier[0] < '1' + set.tiers;

    std::string_view icon;
    std::string_view race = knownRace ? raceName(row->letter) : letter;
    if (knownRace && knownTier) {
        icon = row->byTier[tier[0] - '1'];
    } else if (set.fallbackOnlyFor == 0 || letter == std::string_view(&set.fallbackOnlyFor, 1)) {
        info.notice = std::string(set.fallbackNotice) + std::string(statstring);
        tier = std::string_view(&kFallbackTier, 1);
        icon = kFallbackIcon;
        race = raceName(kFallbackRace);
        knownRace = true;
    }

    description += " (";
    description += icon;
    description += " Icon - ";
    description += race;
    description += " Tier:";
    description += tier;
    description += ')';

    if (!tier.empty()) info.values.tier = tier;
    // Race names all start with a capital; a letter outside the table is kept as it came.
    if (knownRace)
        info.values.race = race.substr(0, 1);
    else if (!letter.empty())
        info.values.race = letter;
}

}  // namespace

std::string productOfStatstring(std::string_view statstring) {
    const std::string_view code = statstring.substr(0, 4);
    return std::string(code.rbegin(), code.rend());
}

StatstringInfo ParseStatstring(std::string_view statstring, StatstringValues values) {
    StatstringInfo info;
    info.values = std::move(values);

    const Product* known = findProduct(statstring);
    const Product& product = known != nullptr ? *known : kUnknownProduct;
    const TournamentMarker* marker = findTournamentMarker(statstring);
    Fields fields = splitFields(statstring);

    std::string description(product.name);
    switch (product.extra) {
        case Extra::Record:
            appendRecord(description, fields);
            break;
        case Extra::Icon:
            if (fields.has(1) && marker == nullptr) {
                if (isCustomIcon(fields.first[1]))
                    appendCustomIcon(description, fields.first[1]);
                else
                    appendIcon(description, info, statstring, fields.first[1], *product.icons);
                if (fields.has(2)) {
                    description += ", Level ";
                    description += fields.first[2];
                    info.values.level = parseLevel(fields.first[2]);
                }
            }
            // An empty last field is no clan (the open server family writes one for a tag it cannot show).
            if (fields.has(3)) {
                info.values.clan.assign(fields.first[3].rbegin(), fields.first[3].rend());
                if (!info.values.clan.empty()) {
                    description += ", Clan: ";
                    description += info.values.clan;
                }
            }
            break;
        case Extra::None:
            if (known == nullptr) info.notice = std::string(kUnknownProductNotice) + std::string(statstring);
            break;
    }

    info.description = "[" + description + "]";
    if (marker != nullptr) {
        info.description += marker->tag;
        info.values.product = marker->code;
    }
    return info;
}

}  // namespace quarvel
