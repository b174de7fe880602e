/*
 * Tests ParseStatstring, which turns a space-separated statstring, led by the product code in wire
 * order, into a bracketed description, a StatstringValues and an optional notice. Fields the
 * statstring does not supply keep the values passed in, so rows that expect kPassed fields show
 * which fields were left alone. One table covers each product family, Warcraft III icons and their
 * fall-backs, tournament markers, level limits and bytes outside ASCII. A second test cuts three
 * full statstrings at every length.
 */
#include "bnet/statstring.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quarvel {

// Lets gtest print StatstringValues in failure messages; the level is printed as a plain number.
void PrintTo(const StatstringValues& v, std::ostream* os) {
    *os << "{tier " << testing::PrintToString(v.tier) << ", race " << testing::PrintToString(v.race)
        << ", clan " << testing::PrintToString(v.clan) << ", level " << v.level << ", product "
        << testing::PrintToString(v.product) << "}";
}

namespace {

// What the caller held before; rows expecting these show that the statstring did not provide a value.
const StatstringValues kPassed{"?", "?", "OLD", 42, "CODE"};

// Both prefixes end in a space, and each icon text passed to bracket starts with its own space, so
// these descriptions contain two spaces there.
constexpr const char* kRoc = "Warcraft III: Reign of Chaos ";
constexpr const char* kTft = "Warcraft III: Frozen Throne ";

// Wraps name and rest in square brackets, e.g. bracket(kTft) gives "[Warcraft III: Frozen Throne
// ]".
std::string bracket(std::string_view name, std::string_view rest = "") {
    return "[" + std::string(name) + std::string(rest) + "]";
}

// Starcraft rows read the rating from the first number and the wins from the third; the ladder
// part appears only when the rating is above 0. A 20-digit rating still counts as above 0, so it
// is compared without converting it to an integer. In Warcraft III rows the second field is tier
// digit then race letter, the third the level, the fourth the clan reversed, e.g. "BAT" becomes
// "TAB".
TEST(StatstringTest, Decoding) {
    struct Case {
        const char* name;
        std::string statstring;
        std::string description;
        // The values after parsing, compared whole, including fields left as passed.
        StatstringValues values;
        // Empty when no notice is expected.
        std::string notice = "";
    };
    // Tier or race outside the table falls back to Random tier 1 with a notice. A Reign of Chaos
    // race other than Human above tier 5 gives an empty icon name and no notice. "D" becomes "T"
    // only for Frozen Throne. A custom icon shows its field reversed and keeps tier and race. A
    // marker found anywhere replaces the product value and hides icon and level, but not the clan,
    // and "LPCW" wins over "FRCW". Levels count only for 0 to 32767; the description keeps the raw
    // field.
    const Case cases[] = {
        // Starcraft records
        {"starcraft with wins and ladder rating", "RATS 1500 3 12 0 0 0 0 0",
         "[Starcraft(12 wins and 1500 rating on ladder)]", kPassed},
        {"starcraft with rating 0 omits the ladder part", "RATS 0 0 0 0 0 0 0 0", "[Starcraft(0 wins)]",
         kPassed},
        {"broodwar with fewer than four fields shows 0 wins", "PXES 1500 3",
         "[Starcraft Broodwar(0 wins and 1500 rating on ladder)]", kPassed},
        {"starcraft code alone", "RATS", "[Starcraft(0 wins)]", kPassed},
        {"rating that is not a number omits the ladder part", "RATS 15x 0 4", "[Starcraft(4 wins)]", kPassed},
        {"negative rating omits the ladder part", "RATS -5 0 4", "[Starcraft(4 wins)]", kPassed},
        {"rating too large for any integer is still above 0", "RATS 99999999999999999999 0 4",
         "[Starcraft(4 wins and 99999999999999999999 rating on ladder)]", kPassed},

        // Products without extras
        {"diablo 2", "VD2D", "[Diablo 2]", kPassed},
        {"diablo 2 expansion with other fields", "PX2D alone", "[Diablo 2 Expansion]", kPassed},
        {"warcraft ii", "NB2W 1 2 3", "[Warcraft II BNET Edition]", kPassed},
        {"chat client", "TAHC", "[Chat Client]", kPassed},
        {"diablo 1", "LTRD 1 2 3 4 5 6 7 8 9", "[Diablo 1]", kPassed},
        {"diablo shareware", "RHSD", "[Diablo Shareware]", kPassed},
        {"starcraft japan", "RTSJ 1500 3 12", "[Starcraft Japan]", kPassed},
        {"starcraft shareware", "RHSS 1500 3 12", "[Starcraft Shareware]", kPassed},

        // Unknown products
        {"unknown code", "TSET 1 2", "[Unknown Client]", kPassed, "[Bot] Unknown statstring/client:TSET 1 2"},
        {"code in readable order is not recognised", "STAR 0 0 0", "[Unknown Client]", kPassed,
         "[Bot] Unknown statstring/client:STAR 0 0 0"},
        {"code shorter than four characters", "RAT", "[Unknown Client]", kPassed,
         "[Bot] Unknown statstring/client:RAT"},
        {"empty statstring", "", "[Unknown Client]", kPassed, "[Bot] Unknown statstring/client:"},

        // Reign of Chaos icons
        {"roc human tier 2 with level and clan",
         "3RAW 2H 7 BAT",
         bracket(kRoc, " (Footman Icon - Human Tier:2), Level 7, Clan: TAB"),
         {"2", "H", "TAB", 7, "CODE"}},
        {"roc random tier 1",
         "3RAW 1R 1",
         bracket(kRoc, " (Peon Icon - Random Tier:1), Level 1"),
         {"1", "R", "OLD", 1, "CODE"}},
        {"roc night elves tier 3",
         "3RAW 3N 20",
         bracket(kRoc, " (Druid of the Claw Icon - Night Elves Tier:3), Level 20"),
         {"3", "N", "OLD", 20, "CODE"}},
        {"roc orc tier 4 without level",
         "3RAW 4O",
         bracket(kRoc, " (Far Seer Icon - Orc Tier:4)"),
         {"4", "O", "OLD", 42, "CODE"}},
        {"roc undead tier 5",
         "3RAW 5U 30 DAER",
         bracket(kRoc, " (Tichondrius Icon - Undead Tier:5), Level 30, Clan: READ"),
         {"5", "U", "READ", 30, "CODE"}},

        // Frozen Throne icons
        {"tft random tier 2",
         "PX3W 2R 5",
         bracket(kTft, " (Myrmidon Icon - Random Tier:2), Level 5"),
         {"2", "R", "OLD", 5, "CODE"}},
        {"tft night elves tier 3",
         "PX3W 3N",
         bracket(kTft, " (Druid of the Talon Icon - Night Elves Tier:3)"),
         {"3", "N", "OLD", 42, "CODE"}},
        {"tft orc tier 4",
         "PX3W 4O",
         bracket(kTft, " (Spirit Walker Icon - Orc Tier:4)"),
         {"4", "O", "OLD", 42, "CODE"}},
        {"tft undead tier 5",
         "PX3W 5U",
         bracket(kTft, " (Crypt Lord Icon - Undead Tier:5)"),
         {"5", "U", "OLD", 42, "CODE"}},
        {"tft human tier 6 with clan",
         "PX3W 6H 50 ZYX",
         bracket(kTft, " (Jaina Icon - Human Tier:6), Level 50, Clan: XYZ"),
         {"6", "H", "XYZ", 50, "CODE"}},
        {"tft tournament race tier 6",
         "PX3W 6D 70",
         bracket(kTft, " (Archimonde Icon - Tournament Tier:6), Level 70"),
         {"6", "T", "OLD", 70, "CODE"}},
        {"icon field with the product after tier and race",
         "PX3W 3H3W 10 MALC",
         bracket(kTft, " (Sorceress Icon - Human Tier:3), Level 10, Clan: CLAM"),
         {"3", "H", "CLAM", 10, "CODE"}},
        {"tft code alone leaves every value as passed", "PX3W", bracket(kTft), kPassed},
        // The stock configuration of the open server family: a custom icon, and a trailing blank where a
        // short clan tag could not be written
        {"custom icon keeps tier and race as passed",
         "PX3W BKBK 0",
         bracket(kTft, " (Custom Icon: KBKB), Level 0"),
         {"?", "?", "OLD", 0, "CODE"}},
        {"empty last field is an empty clan",
         "PX3W BKBK 0 ",
         bracket(kTft, " (Custom Icon: KBKB), Level 0"),
         {"?", "?", "", 0, "CODE"}},
        {"roc custom icon with a clan",
         "3RAW BKBK 3 MALC",
         bracket(kRoc, " (Custom Icon: KBKB), Level 3, Clan: CLAM"),
         {"?", "?", "CLAM", 3, "CODE"}},

        // Icon fall-backs
        {"tft tier above the table",
         "PX3W 7H 10",
         bracket(kTft, " (Peon Icon - Random Tier:1), Level 10"),
         {"1", "R", "OLD", 10, "CODE"},
         "[Bot]Unknown W3XP Statstring Format:PX3W 7H 10"},
        {"tft tier 0",
         "PX3W 0O",
         bracket(kTft, " (Peon Icon - Random Tier:1)"),
         {"1", "R", "OLD", 42, "CODE"},
         "[Bot]Unknown W3XP Statstring Format:PX3W 0O"},
        {"tft race letter not in the table",
         "PX3W 2Z",
         bracket(kTft, " (Peon Icon - Random Tier:1)"),
         {"1", "R", "OLD", 42, "CODE"},
         "[Bot]Unknown W3XP Statstring Format:PX3W 2Z"},
        {"tft trailing blank gives an empty icon field",
         "PX3W ",
         bracket(kTft, " (Peon Icon - Random Tier:1)"),
         {"1", "R", "OLD", 42, "CODE"},
         "[Bot]Unknown W3XP Statstring Format:PX3W "},
        {"tft double blank shifts the fields",
         "PX3W  5 MALC",
         bracket(kTft, " (Peon Icon - Random Tier:1), Level 5, Clan: CLAM"),
         {"1", "R", "CLAM", 5, "CODE"},
         "[Bot]Unknown W3XP Statstring Format:PX3W  5 MALC"},
        {"roc human above tier 5 falls back",
         "3RAW 6H 9",
         bracket(kRoc, " (Peon Icon - Random Tier:1), Level 9"),
         {"1", "R", "OLD", 9, "CODE"},
         "[Bot]Unknown WAR3 Statstring Format:3RAW 6H 9"},
        {"roc other race above tier 5 has no icon",
         "3RAW 6O 9",
         bracket(kRoc, " ( Icon - Orc Tier:6), Level 9"),
         {"6", "O", "OLD", 9, "CODE"}},
        {"roc tournament letter is not a roc race",
         "3RAW 2D",
         bracket(kRoc, " ( Icon - D Tier:2)"),
         {"2", "D", "OLD", 42, "CODE"}},
        {"roc lower-case letter stays as it came",
         "3RAW 2h",
         bracket(kRoc, " ( Icon - h Tier:2)"),
         {"2", "h", "OLD", 42, "CODE"}},
        {"roc icon field without a race letter",
         "3RAW 2",
         bracket(kRoc, " ( Icon -  Tier:2)"),
         {"2", "?", "OLD", 42, "CODE"}},

        // Tournament markers
        {"tft player shows no icon or level but its clan",
         "PX3W LPCW 10 MALC",
         bracket(kTft, ", Clan: CLAM") + "[WCG Player]",
         {"?", "?", "CLAM", 42, "LPCW"}},
        {"tft referee", "PX3W FRCW 10", bracket(kTft) + "[WCG Referee]", {"?", "?", "OLD", 42, "FRCW"}},
        {"player marker wins over referee marker",
         "PX3W FRCW LPCW",
         bracket(kTft) + "[WCG Player]",
         {"?", "?", "OLD", 42, "LPCW"}},
        {"marker inside another field",
         "3RAW 2H 7 xLPCWx",
         bracket(kRoc, ", Clan: xWCPLx") + "[WCG Player]",
         {"?", "?", "xWCPLx", 42, "LPCW"}},
        {"marker on a product without extras",
         "PX2D LPCW",
         "[Diablo 2 Expansion][WCG Player]",
         {"?", "?", "OLD", 42, "LPCW"}},
        {"marker on an unknown product",
         "TSET FRCW",
         "[Unknown Client][WCG Referee]",
         {"?", "?", "OLD", 42, "FRCW"},
         "[Bot] Unknown statstring/client:TSET FRCW"},

        // Levels that are not numbers count as 0; the description shows the field as it came
        {"level that is not a number",
         "PX3W 2H abc MALC",
         bracket(kTft, " (Rifleman Icon - Human Tier:2), Level abc, Clan: CLAM"),
         {"2", "H", "CLAM", 0, "CODE"}},
        {"largest 16-bit level",
         "PX3W 2H 32767",
         bracket(kTft, " (Rifleman Icon - Human Tier:2), Level 32767"),
         {"2", "H", "OLD", 32767, "CODE"}},
        {"level above 16 bits",
         "PX3W 2H 32768",
         bracket(kTft, " (Rifleman Icon - Human Tier:2), Level 32768"),
         {"2", "H", "OLD", 0, "CODE"}},
        {"level longer than any integer",
         "PX3W 2H 99999999999999999999999",
         bracket(kTft, " (Rifleman Icon - Human Tier:2), Level 99999999999999999999999"),
         {"2", "H", "OLD", 0, "CODE"}},
        {"negative level",
         "PX3W 2H -3",
         bracket(kTft, " (Rifleman Icon - Human Tier:2), Level -3"),
         {"2", "H", "OLD", 0, "CODE"}},
        {"empty level field",
         "PX3W 2H  MALC",
         bracket(kTft, " (Rifleman Icon - Human Tier:2), Level , Clan: CLAM"),
         {"2", "H", "CLAM", 0, "CODE"}},

        // Bytes outside ASCII pass through as bytes
        {"high byte as tier",
         "PX3W \xFFH",
         bracket(kTft, " (Peon Icon - Random Tier:1)"),
         {"1", "R", "OLD", 42, "CODE"},
         "[Bot]Unknown W3XP Statstring Format:PX3W \xFFH"},
        {"zero byte as race letter",
         std::string("3RAW 2\0 7", 9),
         bracket(kRoc, std::string(" ( Icon - \0 Tier:2), Level 7", 28)),
         {"2", std::string(1, '\0'), "OLD", 7, "CODE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row passes kPassed, so a field the statstring lacks comes back with its old value,
        // e.g. level 42 for "3RAW 4O".
        StatstringInfo info = ParseStatstring(c.statstring, kPassed);
        EXPECT_EQ(info.description, c.description);
        EXPECT_EQ(info.values, c.values);
        // Unknown products and unknown Warcraft III icons produce a notice holding the whole
        // statstring.
        EXPECT_EQ(info.notice, c.notice);
    }
}

// Every cut of a full statstring must decode without reading past its end (run under the sanitizers).
TEST(StatstringTest, EveryTruncationDecodes) {
    // Includes a cut in the middle of the icon field, right after the product code and at the
    // empty string.
    for (std::string full : {"PX3W 3H3W 10 MALC LPCW", "3RAW 6H 9 BAT", "RATS 1500 3 12 0 0 0 0 0"}) {
        for (std::size_t length = 0; length <= full.size(); ++length) {
            std::string cut = full.substr(0, length);
            SCOPED_TRACE(cut);
            // Called without passed values, so any field the cut removed falls back to the
            // parser's own defaults.
            StatstringInfo info = ParseStatstring(cut);
            // Even the empty cut must give at least a bracket pair, as the "[Unknown Client]" row
            // shows.
            ASSERT_GE(info.description.size(), 2u);
            EXPECT_EQ(info.description.front(), '[');
        }
    }
}

}  // namespace
}  // namespace quarvel
