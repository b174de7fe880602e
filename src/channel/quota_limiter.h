// The client side of a server's own line quota: every line costs units by its length, and the units of the
// lines sent within a sliding window plus a new line's must stay below a limit. Pure arithmetic on tick
// counts; the outgoing queue asks it before each line and tells it what went out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct QuotaSettings {
    int32_t lines = 0;    // the window's units plus the new line's must stay below this
    int32_t seconds = 0;  // window length
    int32_t wrap = 0;     // characters per unit
    int32_t maxLine = 0;  // longer talk and whispers are split; 0: only the quota itself limits a piece

    [[nodiscard]] bool on() const { return lines > 0 && seconds > 0 && wrap > 0; }
    // The longest talk piece: what maxLine allows and what a window of its own lets through.
    [[nodiscard]] size_t longestPiece() const;
    bool operator==(const QuotaSettings&) const = default;
};

class QuotaLimiter {
  public:
    // The server counts whole seconds of its own clock and stamps a line when it arrives: a line may stay
    // counted up to a second longer than the window as our clock sees it.
    static constexpr int32_t kMarginMs = 1000;

    // ceil(length / wrap), at least 1.
    [[nodiscard]] static int32_t units(size_t length, int32_t wrap);

    // Milliseconds until a line of `length` characters may go out; 0 for now. A line that alone reaches
    // the limit can never pass; it is let out into an empty window rather than held for ever.
    [[nodiscard]] int32_t wait(uint32_t now, size_t length, const QuotaSettings& quota) const;
    // A line went out. Lengths are kept, not units, so a limiter switched on later counts what the server
    // has already seen.
    void record(uint32_t now, size_t length);
    void clear() { sent_.clear(); }

  private:
    struct Sent {
        uint32_t at;
        size_t length;
    };
    std::deque<Sent> sent_;
};

// Splits a talk line or whisper longer than `longest` at blanks; a whisper ("/w name text" and its
// synonyms) keeps its prefix on every piece. Other commands, and lines that fit, come back whole.
[[nodiscard]] std::vector<std::string> splitForQuota(std::string_view line, size_t longest);

}  // namespace quarvel
