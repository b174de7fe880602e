#include "channel/quota_limiter.h"

#include <algorithm>
#include <array>
#include <limits>

#include "channel/line_words.h"
#include "core/bot_config.h"
#include "core/ports/clock.h"
#include "core/text.h"

namespace quarvel {
namespace {

// Older entries can count in no window the profile may set.
constexpr int64_t kLongestWindowMs = int64_t{kMaxQuotaSeconds} * 1000 + QuotaLimiter::kMarginMs;
constexpr size_t kMaxEntries = 4096;

int64_t windowMs(const QuotaSettings& quota) {
    return int64_t{quota.seconds} * 1000 + QuotaLimiter::kMarginMs;
}

bool isWhisperCommand(std::string_view word) {
    constexpr std::array<std::string_view, 4> kWhisper = {"/w", "/whisper", "/m", "/msg"};
    return std::any_of(kWhisper.begin(), kWhisper.end(),
                       [&](std::string_view w) { return equalsNoCase(w, word); });
}

}  // namespace

size_t QuotaSettings::longestPiece() const {
    size_t longest = std::numeric_limits<size_t>::max();
    if (!on()) return longest;
    if (maxLine > 0) longest = static_cast<size_t>(maxLine);
    // A piece must leave room below the limit even in an empty window.
    const int64_t fits = int64_t{lines - 1} * wrap;
    if (fits > 0) longest = std::min(longest, static_cast<size_t>(fits));
    return longest;
}

int32_t QuotaLimiter::units(size_t length, int32_t wrap) {
    if (wrap <= 0) return 1;
    const size_t w = static_cast<size_t>(wrap);
    const size_t u = std::max<size_t>(1, (length + w - 1) / w);
    return static_cast<int32_t>(std::min<size_t>(u, std::numeric_limits<int32_t>::max()));
}

int32_t QuotaLimiter::wait(uint32_t now, size_t length, const QuotaSettings& quota) const {
    if (!quota.on()) return 0;
    const int64_t window = windowMs(quota);
    const int64_t need = units(length, quota.wrap);
    // Entries are in the order sent, so the oldest counted one leaves the window first.
    std::vector<std::pair<int64_t, int64_t>> counted;  // (ms until it leaves the window, units)
    int64_t sum = 0;
    for (const Sent& s : sent_) {
        const int64_t age = tickDiff(now, s.at);
        if (age < 0 || age >= window) continue;
        const int64_t u = units(s.length, quota.wrap);
        counted.emplace_back(window - age, u);
        sum += u;
    }
    const auto passes = [&](int64_t inWindow) {
        return need >= quota.lines ? inWindow == 0 : inWindow + need < quota.lines;
    };
    if (passes(sum)) return 0;
    for (const auto& [leaves, u] : counted) {
        sum -= u;
        if (passes(sum)) return static_cast<int32_t>(leaves);
    }
    return static_cast<int32_t>(window);  // unreachable: an empty window lets every line pass
}

void QuotaLimiter::record(uint32_t now, size_t length) {
    while (!sent_.empty() &&
           (sent_.size() >= kMaxEntries || tickDiff(now, sent_.front().at) >= kLongestWindowMs ||
            tickDiff(now, sent_.front().at) < 0))
        sent_.pop_front();
    sent_.push_back({now, length});
}

std::vector<std::string> splitForQuota(std::string_view line, size_t longest) {
    if (line.size() <= longest || longest == 0) return {std::string(line)};
    std::string prefix;
    std::string_view body = line;
    if (!line.empty() && line.front() == '/') {
        const auto w = lineWords(line);
        if (w.size() < 3 || !isWhisperCommand(w[0])) return {std::string(line)};
        // "/w name " as written, up to the end of the name.
        const size_t nameEnd = static_cast<size_t>(w[1].data() - line.data()) + w[1].size();
        prefix = std::string(line.substr(0, nameEnd)) + " ";
        body = line.substr(nameEnd);
    }
    if (prefix.size() >= longest) return {std::string(line)};
    const size_t room = longest - prefix.size();

    std::vector<std::string> pieces;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) pieces.push_back(prefix + current);
        current.clear();
    };
    // Talk is cut into pieces that are talk again: a piece that would begin with "/" (the speaker's own
    // words, a template's middle) would reach the server as a command, so it begins with "." instead.
    const bool talk = prefix.empty();
    const auto startsCommand = [&](std::string_view piece) {
        return talk && !pieces.empty() && !piece.empty() && piece.front() == '/';
    };
    for (std::string_view word : lineWords(body)) {
        if (!current.empty() && current.size() + 1 + word.size() <= room) {
            current += ' ';
            current += word;
            continue;
        }
        flush();
        // A word longer than a whole piece is cut where the piece ends.
        while (true) {
            const bool guard = startsCommand(word);
            const size_t take = guard ? room - 1 : room;
            if (word.size() <= take || take == 0) {
                current = guard ? "." + std::string(word) : std::string(word);
                break;
            }
            pieces.push_back(prefix + (guard ? "." : "") + std::string(word.substr(0, take)));
            word.remove_prefix(take);
        }
    }
    flush();
    if (pieces.empty()) return {std::string(line)};
    return pieces;
}

}  // namespace quarvel
