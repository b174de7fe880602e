/*
 * Parses ranks.txt text into a rank table, a clan rank map and a list of per-line problems, and
 * formats that table back for display. readRanksFile cuts the bytes into lines. readLine sends
 * each brace or parenthesis line to readRankLine and each known map prefix to the map.
 * readRankLine splits the fields with rankFields and checks them one by one. The RankTable lookups
 * search ranks in table order without regard to case, and the clanRank helpers convert between the
 * enum, its packet number and its fixed text.
 */
#include "users/rank_table.h"

#include "core/file_error.h"
#include "core/text.h"
#include "users/user_database.h"

namespace quarvel {
namespace {

constexpr std::string_view kMissingField = "Not Enough Fields Specified";
constexpr std::string_view kWrongData = "Type Mismatch(Wrong data in a field)";
// A rank line needs all five fields; a sixth or later field is never read.
constexpr size_t kRankFields = 5;
constexpr size_t kRanksPerListLine = 4;

// The file prefix and the display prefix differ only for Probation, which is read from
// "[Probation]=" but shown as "PeonProb=".
struct MapLine {
    std::string_view prefix;  // in the file
    std::string_view shown;   // in the display
    ClanRank rank;
};
// In display order.
constexpr std::array<MapLine, kClanRankCount> kMapLines{{
    {"[Peon]=", "Peon=", ClanRank::Peon},
    {"[Probation]=", "PeonProb=", ClanRank::Probation},
    {"[Grunt]=", "Grunt=", ClanRank::Grunt},
    {"[Shaman]=", "Shaman=", ClanRank::Shaman},
    {"[Chieftan]=", "Chieftan=", ClanRank::Chieftan},
}};

// Indexed by the ClanRank value, so entry 0 is Probation's text and entry 1 is Peon's; kMapLines
// lists Peon first instead.
constexpr std::array<std::string_view, kClanRankCount> kClanRankTexts{"Peon(Probation Period)", "Peon",
                                                                      "Grunt", "Shaman", "Chieftan"};

// Digits with an optional sign and fraction: a number, even when too large for any field.
bool looksNumeric(std::string_view text) {
    text = trim(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    // Example: " -12.5 " passes, while "+", "." and "1.2.3" fail, because the text needs at least
    // one digit and may have only one point.
    size_t digits = 0;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

// Gives "#number description", the reverse of the order used for users file messages.
std::string errorText(FileError e) {
    return "#" + std::to_string(e.number) + " " + std::string(e.description);
}

// The fields after the opening brace, split at "|"; only the first five are looked at.
std::vector<std::string_view> rankFields(std::string_view rest) {
    std::vector<std::string_view> fields;
    // Stops at five fields, so for "Peon|20|C|False|Hi}|x" the fifth field is "Hi}" and "|x" is
    // dropped; a line without bars yields a single field.
    while (fields.size() < kRankFields) {
        const size_t bar = rest.find('|');
        fields.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return fields;
}

void readRankLine(std::string_view line, RanksFileContents& out) {
    // substr(1) drops the opening brace or parenthesis that readLine matched. For
    // "{Peon|20|C|False|Welcome}" the fields are Peon, 20, C, False and "Welcome}".
    const std::vector<std::string_view> fields = rankFields(line.substr(1));
    RankEntry entry;
    const auto problem = [&](std::string_view reason) {
        out.problems.push_back({std::string(line), std::string(reason)});
    };
    for (size_t i = 0; i < kRankFields; ++i) {
        // Each absent field reports kMissingField once, so a line with three fields gives two
        // problems; the rank keeps its defaults for the missing fields and is still added.
        if (i >= fields.size()) {
            problem(kMissingField);
            continue;
        }
        const std::string_view field = fields[i];
        switch (i) {
            case 0:
                entry.Name = std::string(field);
                break;
            case 1:
                // Digits outside the int16_t range, such as 40000, report the overflow error, and
                // any other unreadable text reports a type mismatch; Access stays 0 in both cases.
                if (const auto access = parseNumber(field, INT16_MIN, INT16_MAX))
                    entry.Access = static_cast<int16_t>(*access);
                else
                    problem(looksNumeric(field) ? errorText(kOverflow) : std::string(kWrongData));
                break;
            case 2:
                entry.UserFlags = std::string(field);
                break;
            case 3:
                if (const auto safe = parseBoolean(field))
                    entry.Safelist = *safe;
                else
                    problem(kWrongData);
                break;
            // The last character is dropped whatever it is, and an empty fifth field stays empty,
            // so the size never underflows.
            default:
                // The last character is the closing brace.
                entry.Greet = std::string(field.substr(0, field.empty() ? 0 : field.size() - 1));
                break;
        }
    }
    // users.txt cannot hold a double quote: a rank that would write one is of no use.
    if (auto refusal = UserDatabase::refuseField(entry.Name + entry.UserFlags)) {
        // Name and flags are checked as one joined string. A refused rank is left out even though
        // problems for its other fields were already recorded.
        problem(*refusal);
        return;
    }
    out.table.ranks.push_back(std::move(entry));
}

void readLine(std::string_view line, RanksFileContents& out) {
    if (line.empty()) return;
    // Only the first character decides. A line that is neither a rank line nor starts with a map
    // prefix is ignored.
    if (line.front() == '{' || line.front() == '(') {
        readRankLine(line, out);
        return;
    }
    for (const MapLine& m : kMapLines) {
        if (line.substr(0, m.prefix.size()) == m.prefix) {
            // A later line with the same prefix replaces the earlier name, and the text after "="
            // is kept untrimmed.
            out.map[m.rank] = std::string(line.substr(m.prefix.size()));
            return;
        }
    }
}

}  // namespace

std::optional<size_t> RankTable::firstNamed(std::string_view name) const {
    for (size_t i = 0; i < ranks.size(); ++i)
        if (equalsNoCase(ranks[i].Name, name)) return i;
    return std::nullopt;
}

std::optional<size_t> RankTable::lastNamed(std::string_view name) const {
    // `i-- > 0` tests before it decrements, so an empty table returns nullopt without underflow.
    // With duplicate names this finds the last one and firstNamed finds the first.
    for (size_t i = ranks.size(); i-- > 0;)
        if (equalsNoCase(ranks[i].Name, name)) return i;
    return std::nullopt;
}

const RankEntry* RankTable::firstAtOrBelow(int64_t access) const {
    // Returns the first match in table order; the pointer points into ranks and stays valid only
    // until the vector changes.
    for (const RankEntry& r : ranks)
        if (r.Access <= access) return &r;
    return nullptr;
}

std::optional<ClanRank> clanRankFromNumber(int number) {
    // Accepts only values 0 to 4, which follow the enum's packet numbering.
    if (number < 0 || number >= static_cast<int>(kClanRankCount)) return std::nullopt;
    return static_cast<ClanRank>(number);
}

std::optional<ClanRank> clanRankFromText(std::string_view text) {
    for (size_t i = 0; i < kClanRankCount; ++i)
        if (kClanRankTexts[i] == text) return static_cast<ClanRank>(i);
    return std::nullopt;
}

// Has no range check, so rank must be one of the five enumerators.
std::string_view clanRankText(ClanRank rank) { return kClanRankTexts[static_cast<size_t>(rank)]; }

RanksFileContents readRanksFile(std::string_view bytes) {
    RanksFileContents out;
    // Owners edit the file with any editor: CR LF, a bare LF and a lone CR all end a line.
    size_t start = 0;
    while (start < bytes.size()) {
        // "\r\n" leaves an empty line between CR and LF, which readLine skips. A final line with
        // no newline is still read because end falls back to the size.
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        readLine(bytes.substr(start, end - start), out);
        start = end + 1;
    }
    return out;
}

std::vector<std::string> rankTableLines(const RankTable& table, const ClanRankMap& map) {
    std::vector<std::string> lines;
    for (const RankEntry& r : table.ranks)
        lines.push_back(r.Name + "|" + std::to_string(r.Access) + "|" + r.UserFlags + "|" +
                        booleanText(r.Safelist) + "|" + r.Greet);
    // Map lines follow kMapLines order, Peon before Probation, and each shown prefix is followed
    // by the mapped name or by nothing.
    for (const MapLine& m : kMapLines) lines.push_back(std::string(m.shown) + map[m.rank]);
    return lines;
}

std::vector<std::string> rankListText(const RankTable& table) {
    // Starts with one empty line, which items are appended to.
    std::vector<std::string> lines(1);
    size_t listed = 0;
    for (size_t i = 0; i < table.ranks.size(); ++i) {
        const RankEntry& r = table.ranks[i];
        if (r.Name.empty()) continue;
        lines.back() += r.Name + "/" + std::to_string(r.Access);
        // After every fourth named rank the line ends with ", [more]" and a new line starts. For
        // example, six ranks give "A/100, B/80, C/60, D/40, [more]" and then "E/20, F/10 (6
        // ranks)".
        if (++listed % kRanksPerListLine == 0) {
            lines.back() += ", [more]";
            lines.emplace_back();  // each answer line is sent on its own
        } else if (i + 1 < table.ranks.size()) {
            lines.back() += ", ";
        }
    }
    // The count includes nameless entries. When the number of named ranks is a multiple of four,
    // the last line holds only this count.
    lines.back() += " (" + std::to_string(table.ranks.size()) + " ranks)";
    return lines;
}

}  // namespace quarvel
