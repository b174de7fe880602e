/*
 * Builds the model of the channel user list. Each arriving user gets an icon chosen from name,
 * flags and product, and a tool tip made of ping, product, clan and message. The line is stored in
 * lines_ and handed to the sink at the same row, so both keep the same order. Operators go to the
 * top row and others to the bottom, and removal finds the row by a case-insensitive name. After
 * each add or removal the heading is rewritten with the count, but only while the sink shows the
 * list.
 */
#include "channel/roster_view.h"

#include <algorithm>
#include <array>
#include <limits>

#include "channel/user_flags.h"
#include "core/chat_state.h"
#include "core/text.h"

namespace quarvel {
namespace {

constexpr int kSpecialIcon = 65;
constexpr int kSquelchedIcon = 10;
constexpr int kOperatorIcon = 1;
constexpr int kOtherProductIcon = 8;
constexpr int kWarcraft3Icon = 11;  // tier 1, and whatever the tables below do not hold

struct ProductIcon {
    std::string_view product;
    int icon;
};
constexpr std::array<ProductIcon, 9> kProductIcons = {{
    {"CHAT", 2},
    {"D2DV", 3},
    {"D2XP", 4},
    {"DRTL", 5},
    {"STAR", 6},
    {"SEXP", 7},
    {"W2BN", 9},
    {"LPCW", 62},
    {"FRCW", 63},
}};

// Reign of Chaos: five icons per tier from 12 on, tiers 2 to 5, races in this order within a tier.
constexpr std::string_view kWar3Races = "UHNOR";
// Frozen Throne: five icons per race from 32 on, tiers 2 to 6 within a race.
constexpr std::string_view kW3xpRaces = "HNORTU";

// A tier "2" to "6" as its number; anything else as 0.
int tierNumber(std::string_view tier) {
    // "1" is accepted and returns 1, which both icon functions reject as below tier 2, so it falls
    // back to kWarcraft3Icon.
    if (tier.size() != 1 || tier[0] < '1' || tier[0] > '6') return 0;
    return tier[0] - '0';
}

// Position of a one-letter race in `races`, or npos.
size_t raceIndex(std::string_view race, std::string_view races) {
    if (race.size() != 1) return std::string_view::npos;
    return races.find(race[0]);
}

int war3Icon(std::string_view tier, std::string_view race) {
    const int t = tierNumber(tier);
    const size_t r = raceIndex(race, kWar3Races);
    if (t < 2 || t > 5 || r == std::string_view::npos) return kWarcraft3Icon;
    // Grouped by tier: tier "3" with race "N" (index 2) gives 12 + 5 + 2 = 19.
    return 12 + (t - 2) * 5 + static_cast<int>(r);
}

int w3xpIcon(std::string_view tier, std::string_view race) {
    const int t = tierNumber(tier);
    const size_t r = raceIndex(race, kW3xpRaces);
    if (t < 2 || t > 6 || r == std::string_view::npos) return kWarcraft3Icon;
    // Grouped by race instead: race "O" (index 2) with tier "4" gives 32 + 10 + 2 = 44; the
    // highest, race "U" with tier 6, gives 61.
    return 32 + static_cast<int>(r) * 5 + (t - 2);
}

bool isWarcraft3(std::string_view product) { return product == "WAR3" || product == "W3XP"; }

}  // namespace

int rosterIcon(std::string_view username, uint32_t flags, std::string_view product, std::string_view tier,
               std::string_view race) {
    const std::string lower = toLower(username);
    // Two fixed names, compared lowercase, take precedence over every flag and product.
    if (lower == "tamsel" || lower == "tamsel@uswest") return kSpecialIcon;
    // Squelch is tested before operator, so a squelched operator shows the squelched icon.
    if ((flags & kFlagSquelched) != 0) return kSquelchedIcon;
    if (isOperatorFlags(flags)) return kOperatorIcon;
    if (product == "WAR3") return war3Icon(tier, race);
    if (product == "W3XP") return w3xpIcon(tier, race);
    // Product codes not in the table, including an empty one, fall through to kOtherProductIcon.
    for (const ProductIcon& p : kProductIcons) {
        if (p.product == product) return p.icon;
    }
    return kOtherProductIcon;
}

std::string rosterToolTip(int32_t ping, std::string_view product, std::string_view clan,
                          std::string_view message) {
    std::string tip = "(" + std::to_string(ping) + "ms) [";
    tip += product;
    tip += "] ";
    // Example: ping 120, product WAR3, clan "Ab", message "hi" gives "(120ms) [WAR3] Clan: Ab hi".
    if (isWarcraft3(product) && !clan.empty()) {
        tip += "Clan: ";
        tip += clan;
        tip += ' ';
    }
    tip += message;
    return tip;
}

void RosterView::ChannelAdd(std::string_view Username, uint32_t Flags, std::string_view Product,
                            std::string_view Message, int32_t Ping, std::string_view tier,
                            std::string_view race, std::string_view Clan) {
    // A duplicate is found regardless of case, so "Bob" blocks a later "bob", and the list and
    // heading stay untouched.
    const bool present = std::any_of(lines_.begin(), lines_.end(),
                                     [&](const RosterLine& l) { return equalsNoCase(l.text, Username); });
    if (present) return;
    RosterLine line{std::string(Username), rosterIcon(Username, Flags, Product, tier, race),
                    rosterToolTip(Ping, Product, Clan, Message)};
    // Each new operator goes to row 0, so the latest operator sits above earlier ones.
    const size_t row = isOperatorFlags(Flags) ? 0 : lines_.size();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(row), line);
    // The sink receives the same row index used in lines_, keeping the widget's rows aligned with
    // the model.
    sink_.insert(row, line.text, line.icon, line.toolTip);
    showCount();
}

void RosterView::ChannelDel(std::string_view Username) {
    const auto it = std::find_if(lines_.begin(), lines_.end(),
                                 [&](const RosterLine& l) { return equalsNoCase(l.text, Username); });
    if (it != lines_.end()) {
        const auto row = static_cast<size_t>(it - lines_.begin());
        lines_.erase(it);
        sink_.remove(row);
    }
    // The heading is refreshed even when the name was not found.
    showCount();
}

void RosterView::clear() {
    // Neither the heading nor the count is touched here.
    lines_.clear();
    sink_.clear();
}

void RosterView::setHeading(std::string_view text) { sink_.setHeading(text); }

std::string RosterView::countHeading() const {
    return chat_.CurrentChannel + "  [" + std::to_string(ViewCount()) + "]";
}

int16_t RosterView::ViewCount() const {
    // The count is the number of lines, so it never drifts below zero; it is shown as a 16-bit number.
    return static_cast<int16_t>(std::min<size_t>(lines_.size(), std::numeric_limits<int16_t>::max()));
}

void RosterView::showCount() {
    // While the sink shows another list, the heading stays as it was last set.
    if (sink_.listShown()) sink_.setHeading(countHeading());
}

}  // namespace quarvel
