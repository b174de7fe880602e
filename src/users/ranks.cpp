#include "users/ranks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/colors.h"
#include "core/file_error.h"
#include "core/stored_text.h"
#include "core/text.h"

namespace quarvel {
namespace {

// The "no answer" of the user commands.
constexpr std::string_view kSilent = " ";
constexpr size_t kProblemPadding = 10;
// Below this access a speaker may not act on a safelisted user; he hears what the ban command says then.
constexpr int kSafelistOverride = 70;
constexpr std::string_view kSafelistedRefused = "That user has higher access or is safelisted";
constexpr std::string_view kRankNotFound = "User's current rank not found in list";

// Split at every blank: two blanks in a row make an empty word.
std::vector<std::string_view> splitAtBlanks(std::string_view text) {
    std::vector<std::string_view> words;
    for (;;) {
        const size_t blank = text.find(' ');
        words.push_back(text.substr(0, blank));
        if (blank == std::string_view::npos) return words;
        text.remove_prefix(blank + 1);
    }
}

std::string joinWords(const std::vector<std::string_view>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (words[i].empty()) continue;
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

// A typed access, rounded; far past any access it reads as a value no 16-bit field takes.
int64_t typedAccess(double value) {
    constexpr double kLimit = 1e9;
    return static_cast<int64_t>(std::nearbyint(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

void Ranks::LoadRanks() {
    table_ = {};
    map_ = {};
    const auto bytes = folder_.readAll(kRanksFile);
    if (!bytes) {
        // Something there that cannot be read (a folder, a loop of links, no permission) is not a missing
        // file.
        std::error_code ec;
        const bool present = std::filesystem::exists(folder_.path(kRanksFile), ec) || ec;
        console_.AddChat(present ? "Invalid ranks file: " + std::string(kPathFileAccess.description) + " #" +
                                       std::to_string(kPathFileAccess.number)
                                 : std::string("No Ranks.txt File Found"),
                         colors::Orange);
        return;
    }
    RanksFileContents contents = readRanksFile(*bytes);
    for (const RankLineProblem& p : contents.problems) {
        console_.AddChat("Invalid ranks file: " + p.line + std::string(kProblemPadding, ' '), colors::Orange,
                         /*saveLine=*/true);
        console_.AddChat(p.reason, colors::Orange);
    }
    table_ = std::move(contents.table);
    map_ = std::move(contents.map);
    console_.AddChat("Ranks file loaded (" + std::to_string(table_.ranks.size()) + " ranks)", colors::Silver);
}

std::string Ranks::ApplyRank(std::string_view request, std::string_view speaker, bool speakerIsBot) {
    const std::vector<std::string_view> words = splitAtBlanks(request);
    if (words.size() < 2 || words[0].empty()) return std::string(kSilent);
    Request parsed{words[0]};
    const double typed = leadingDecimal(words[1]).value_or(0);
    if (typed == 0 && words[1] != "0") {
        // A rank name alone; a trailing blank typed after it must not make it another rank.
        parsed.rankName = std::string(trim(request.substr(parsed.user.size() + 1)));
        parsed.access = users_.GetAccess(parsed.user);
        if (parsed.access == 0) parsed.access = 1;
    } else {
        parsed.access = typedAccess(typed);
        parsed.rankName = joinWords(words, 2);
    }
    // The console and the bot's own name would give a rank the table lacks their own access: the rank must be
    // one of the table's.
    if (speakerIsBot && !parsed.rankName.empty() && !table_.lastNamed(parsed.rankName))
        return std::string(kRankNotFound);
    return applyRank(parsed, speaker, speakerIsBot, /*asked=*/true);
}

void Ranks::applyRankUnasked(std::string_view member, int16_t access, std::string_view rankName) {
    (void)applyRank({member, access, std::string(rankName)}, {}, /*speakerIsBot=*/true, /*asked=*/false);
}

std::string Ranks::applyRank(const Request& request, std::string_view speaker, bool speakerIsBot,
                             bool asked) {
    const std::string_view user = request.user;
    int64_t access = request.access;
    std::string rankName = request.rankName;
    std::string flags;
    bool safelisted = false;
    if (!rankName.empty()) {
        if (const auto found = table_.lastNamed(rankName)) {
            const RankEntry& rank = table_.ranks[*found];
            access = rank.Access;
            rankName = rank.Name;
            flags = rank.UserFlags;
            safelisted = rank.Safelist;
        }
    } else if (const RankEntry* rank = table_.firstAtOrBelow(access)) {
        rankName = rank->Name;
        flags = rank->UserFlags;
        safelisted = rank->Safelist;
    }

    if (!speakerIsBot) {
        const int speakerAccess = users_.GetAccess(speaker);
        if (access >= speakerAccess) return "You cannot set access higher than yours";
        if (users_.GetAccess(user) >= speakerAccess) return "That user has higher access than you";
        if (speakerAccess < kSafelistOverride && safelist_.IsOnSafelist(user))
            return std::string(kSafelistedRefused);
    }
    if (access < INT16_MIN || access > INT16_MAX) return "Access must be a number from -32768 to 32767.";
    if (auto refusal = UserDatabase::refuseTyped("name", user)) return *refusal;
    if (auto refusal = UserDatabase::refuseTyped("rank", rankName)) return *refusal;
    if (auto refusal = UserDatabase::refuseTyped("flags", flags)) return *refusal;

    std::string answer;
    if (access != 0) {
        users_.SetUser(user, static_cast<int16_t>(access), flags, rankName);
        answer = "[" + std::string(user) + "] added to bot with Access: " + std::to_string(access);
        if (!rankName.empty()) answer += ", and Rank: " + rankName;
    } else {
        (void)users_.RemoveUser(user);
        answer = "[" + std::string(user) + "] removed from bot.";
    }
    if (asked || users_.mayRewriteUnasked()) users_.SaveUsers(/*quiet=*/true);

    const bool onSafelist = safelist_.IsOnSafelist(user);
    if (safelisted && !onSafelist) {
        safelist_.AddToSafelist(user);
        answer += "(Safelisted)";
    } else if (!safelisted && onSafelist) {
        safelist_.RemoveFromSafelist(user);
        answer += "(Not Safelisted)";
    }
    return answer;
}

std::string Ranks::PromoteUser(std::string_view user, std::string_view speaker, bool speakerIsBot) {
    return moveUser(user, speaker, speakerIsBot, -1);
}

std::string Ranks::DemoteUser(std::string_view user, std::string_view speaker, bool speakerIsBot) {
    return moveUser(user, speaker, speakerIsBot, +1);
}

std::string Ranks::moveUser(std::string_view user, std::string_view speaker, bool speakerIsBot, int step) {
    if (user.empty()) return std::string(kSilent);
    const std::string rank = toLower(users_.GetUserRank(user));
    if (rank.empty()) return "That user has no rank.";
    const auto at = table_.firstNamed(rank);
    if (!at) return "User's current rank not found in list";
    if (step < 0 && *at == 0) return "That user is at the highest rank already";
    if (step > 0 && *at + 1 == table_.ranks.size()) return "That user is at the lowest rank already";
    const RankEntry& next = table_.ranks[step < 0 ? *at - 1 : *at + 1];
    // The user is a name and the rank one of the table's: neither is read as words again.
    return applyRank({user, next.Access, next.Name}, speaker, speakerIsBot, /*asked=*/true);
}

void Ranks::ShowRankTable() {
    for (const std::string& line : rankTableLines(table_, map_)) console_.AddChat(line, colors::LightGreen);
}

std::optional<std::string> Ranks::rankGreeting(std::string_view name) const {
    const std::string rank = users_.GetUserRank(name);
    if (rank.empty()) return std::nullopt;
    const auto at = table_.firstNamed(rank);
    if (!at) return std::nullopt;
    return table_.ranks[*at].Greet;
}

}  // namespace quarvel
