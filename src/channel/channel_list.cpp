/*
 * Keeps the roster of one channel and its list of banned names. add and remove maintain users_ and
 * switch load mode on and off around settings_.LoadUpper and LoadLower, and remove also records
 * the last leaver so that addBanned can restore the realm the server leaves out. Banned slots hold
 * lower-case names; lifting a ban blanks its slot instead of erasing it, so every reader skips
 * empty slots. Wildcard methods lower-case pattern and name before matching, and WildCardChannel
 * also accepts a "%first-last" range of roster positions.
 */
#include "channel/channel_list.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "channel/load_mode.h"
#include "channel/roster_checks.h"
#include "channel/roster_view.h"
#include "channel/user_flags.h"
#include "core/bot_settings.h"
#include "core/chat_state.h"
#include "core/colors.h"
#include "core/console.h"
#include "core/text.h"
#include "core/wildcard.h"

namespace quarvel {
namespace {

// Once more than 300 slots exist, addBanned keeps only the first 100, blank ones included,
// dropping the later ones.
constexpr size_t kBannedSlotsLimit = 300;
constexpr size_t kBannedSlotsKept = 100;
constexpr int kNamesPerBannedLine = 5;
constexpr uint8_t kLoadLowerMinimum = 3;
constexpr uint8_t kLoadLowerFallback = 18;
constexpr uint8_t kLoadBoundMinimum = 4;

// The first entry of that name, ignoring case; for the roster and its const view alike.
template <typename Users>
auto findUser(Users& users, std::string_view name) {
    return std::find_if(users.begin(), users.end(),
                        [&](const ChannelUser& u) { return equalsNoCase(u.Username, name); });
}

// The account without its realm: "bob@azeroth" gives "bob".
std::string_view withoutRealm(std::string_view name) { return name.substr(0, name.find('@')); }

// The pattern rule shared by the wildcard methods: lower case, "[", "]", "-" and "#" literal.
std::string rosterPattern(std::string_view wc) { return EscapeWildcardText(toLower(wc)); }
bool matchesPattern(const std::string& pattern, std::string_view name) {
    return WildcardMatchRaw(pattern, toLower(name));
}

// A roster position of a "%" pattern; far beyond any roster, but never an overflow when clamped.
std::optional<int64_t> position(std::string_view text) {
    // 2^40 is 1099511627776; after clamping to the roster size, p - 1 can never overflow int64_t.
    constexpr int64_t kFar = int64_t{1} << 40;
    return parseNumber(text, -kFar, kFar);
}

}  // namespace

std::vector<ChannelUser>::iterator ChannelList::findEntry(std::string_view name) {
    return findUser(users_, name);
}

const ChannelUser* ChannelList::find(std::string_view name) const {
    const auto it = findUser(users_, name);
    return it == users_.end() ? nullptr : &*it;
}

std::string ChannelList::add(std::string_view name, int32_t ping, std::string_view clan,
                             std::string_view product, uint32_t flags, std::string_view displayText,
                             AddKind kind) {
    // A nameless entry would match blank banned slots and empty patterns; no such user exists.
    if (name.empty()) return std::string(displayText);
    const auto it = findEntry(name);
    if (it != users_.end()) {
        // Zero ping and empty clan, product or text mean "not given" and keep what is stored;
        // flags are overwritten with 0 only for a FlagsUpdate.
        if (ping != 0) it->Ping = ping;
        if (!clan.empty()) it->Clan = clan;
        if (!product.empty()) it->Product = product;
        if (flags != 0 || kind == AddKind::FlagsUpdate) it->Flags = flags;
        if (!displayText.empty()) it->statstring = displayText;
        return it->statstring;
    }
    users_.push_back(
        {std::string(name), ping, std::string(clan), std::string(product), flags, std::string(displayText)});
    const uint8_t upper = settings_.LoadUpper;
    const uint8_t lower = settings_.LoadLower;
    // Load mode turns on only with sane bounds: both at least 4 and lower below upper. With upper
    // 20 and lower 18, the 20th user switches it on.
    if (users_.size() >= upper && !loadMode_.LoadMode() && upper >= kLoadBoundMinimum &&
        lower >= kLoadBoundMinimum && lower < upper) {
        loadMode_.ApplyLoadMode(true);
    }
    return users_.back().statstring;
}

void ChannelList::remove(std::string_view name) {
    // Recorded even for a name not in the roster, so a ban announced after the leave can find the
    // realm.
    lastLeftName_ = toLower(name);
    const auto it = findEntry(name);
    if (it != users_.end()) users_.erase(it);
    if (settings_.LoadLower < kLoadLowerMinimum) {
        settings_.LoadLower = kLoadLowerFallback;
        console_.AddChat("[Bot] Load lower bound should not be below 3; defaulting to 18.", colors::Cyan);
    }
    // With lower 18 and upper 20, load mode goes off once the roster is down to 18, not at 19, so
    // it does not flip on every join and leave.
    if (loadMode_.LoadMode() && users_.size() <= settings_.LoadLower &&
        settings_.LoadLower < settings_.LoadUpper) {
        loadMode_.ApplyLoadMode(false);
    }
}

bool ChannelList::oneOps() const {
    return std::count_if(users_.begin(), users_.end(),
                         [](const ChannelUser& u) { return (u.Flags & kFlagOperator) != 0; }) == 1;
}

std::vector<std::string> ChannelList::GetChannelList() const {
    std::vector<std::string> names;
    names.reserve(users_.size());
    for (const ChannelUser& u : users_)
        names.push_back((u.Flags & kFlagOperator) ? std::string() : u.Username);
    return names;
}

std::vector<std::string> ChannelList::WildCardChannel(std::string_view wc, bool AllowOps) const {
    const auto count = static_cast<int64_t>(users_.size());
    int64_t first = 1;
    int64_t last = count;
    std::string pattern;
    // "%2-5" gives positions 2 to 5, with an end clamped to the roster size; "%3" runs to the end.
    // Every "%" is removed, not just the first.
    if (!wc.empty() && wc.front() == '%') {
        std::string range(wc);
        std::erase(range, '%');
        const size_t dash = range.find('-');
        const auto start = position(std::string_view(range).substr(0, dash));
        // A start or end that is not a number yields no names at all.
        if (!start) return {};
        if (dash != std::string::npos) {
            const auto end = position(std::string_view(range).substr(dash + 1));
            if (!end) return {};
            last = std::min(*end, count);
        }
        // A start below 1 becomes 1; a start beyond the end leaves the loop empty, so no index is
        // out of range.
        first = std::max<int64_t>(*start, 1);
        pattern = "*";
    } else {
        pattern = rosterPattern(wc);
    }
    std::vector<std::string> names;
    for (int64_t p = first; p <= last; ++p) {
        const ChannelUser& u = users_[static_cast<size_t>(p - 1)];
        if (matchesPattern(pattern, u.Username) && (AllowOps || !(u.Flags & kFlagOperator))) {
            names.push_back(u.Username);
        }
    }
    return names;
}

std::vector<std::string> ChannelList::matchingNames(std::string_view wc, bool wantSquelched) {
    const std::string pattern = rosterPattern(wc);
    std::vector<std::string> names;
    for (const ChannelUser& u : users_) {
        const bool squelched = (u.Flags & kFlagSquelched) != 0;
        if (squelched != wantSquelched || !matchesPattern(pattern, u.Username)) continue;
        // The bot never squelches itself; its name is compared with case.
        if (!wantSquelched && u.Username == chat_.BotName) continue;
        names.push_back(u.Username);
    }
    for (const std::string& n : names) console_.AddChat(n, colors::White);
    return names;
}

std::vector<std::string> ChannelList::SquelchWildCard(std::string_view wc) {
    return matchingNames(wc, false);
}

std::vector<std::string> ChannelList::UnSquelchWildCard(std::string_view wc) {
    return matchingNames(wc, true);
}

void ChannelList::addBanned(std::string_view name) {
    if (name.empty()) return;  // would fill a slot that reads as blank
    // A size of 301 triggers the trim before the new name is added.
    if (banned_.size() > kBannedSlotsLimit) banned_.resize(kBannedSlotsKept);
    // The server names the banned user without the realm; the user who just left, or one still present,
    // tells the full name.
    std::string stored = toLower(name);
    const std::string account(withoutRealm(stored));
    // With "bob@azeroth" the last to leave, a ban of "Bob" is stored as "bob@azeroth".
    if (account == withoutRealm(lastLeftName_)) {
        stored = lastLeftName_;
    } else {
        const auto present = std::find_if(users_.begin(), users_.end(), [&](const ChannelUser& u) {
            return toLower(withoutRealm(u.Username)) == account;
        });
        if (present != users_.end()) stored = toLower(present->Username);
    }
    // A name already in a slot is not added twice.
    if (std::find(banned_.begin(), banned_.end(), stored) == banned_.end()) banned_.push_back(stored);
}

void ChannelList::remBanned(std::string_view name) {
    const std::string account = toLower(withoutRealm(name));
    if (account.empty()) return;
    for (std::string& slot : banned_) {
        // Every slot of that account is blanked, whatever its realm; GetBanCount still counts the
        // blank slots.
        if (withoutRealm(slot) == account) slot.clear();
    }
}

bool ChannelList::isBanned(std::string_view name) const {
    if (name.empty()) return false;  // blank slots are lifted bans, not a banned empty name
    // Exact lower-case match on the full name, realm included.
    return std::find(banned_.begin(), banned_.end(), toLower(name)) != banned_.end();
}

std::vector<std::string> ChannelList::WCUnban(std::string_view wc) {
    const std::string pattern = rosterPattern(wc);
    std::vector<std::string> names;
    for (const std::string& slot : banned_) {
        // Collected first, because remBanned blanks slots and would change what the loop reads.
        if (!slot.empty() && WildcardMatchRaw(pattern, slot)) names.push_back(slot);
    }
    for (const std::string& n : names) remBanned(n);
    return names;
}

int16_t ChannelList::GetBanCount() const {
    // Clamped to 32767 so a large list cannot wrap negative.
    return static_cast<int16_t>(std::min<size_t>(banned_.size(), std::numeric_limits<int16_t>::max()));
}

std::vector<std::string> ChannelList::GetBannedList() const {
    std::vector<const std::string*> listed;
    for (const std::string& slot : banned_) {
        if (!slot.empty()) listed.push_back(&slot);
    }
    std::vector<std::string> lines{"Banned: "};
    for (size_t i = 0; i < listed.size(); ++i) {
        lines.back() += *listed[i];
        if (i + 1 < listed.size()) lines.back() += ", ";
        // Five names per line: with six names, the first line ends "e, " and the second reads
        // "Banned: f(6 users)". No names gives "Banned: (0 users)".
        if ((i + 1) % kNamesPerBannedLine == 0) lines.emplace_back("Banned: ");
    }
    lines.back() += "(" + std::to_string(listed.size()) + " users)";
    return lines;
}

void ChannelList::runBanCheck(uint8_t Mode, RosterChecks& checks) {
    // A check may ban or squelch, and a later event may change the roster; walk a copy.
    const std::vector<ChannelUser> present = users_;
    for (const ChannelUser& u : present) {
        // Modes other than 0, 1 and 2 run no check.
        if (Mode == 0) {
            checks.BotCheck(u.Username, u.Ping, u.Flags);
        } else if (Mode == 1) {
            checks.CheckShitlist(u.Username);
        } else if (Mode == 2) {
            checks.LockdownCheck(u.Username);
        }
    }
}

void ChannelList::GUIUpdate() {
    view_.clear();
    for (const ChannelUser& u : users_) {
        // The view is rebuilt from scratch, with the two text fields before the clan left blank.
        view_.ChannelAdd(u.Username, u.Flags, u.Product, u.statstring, u.Ping, "", "", u.Clan);
    }
}

}  // namespace quarvel
