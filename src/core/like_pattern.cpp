#include "core/like_pattern.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel {
namespace {

struct Token {
    enum class Kind { AnyRun, AnyOne, Digit, Set, Literal } kind = Kind::Literal;
    char literal = 0;
    std::string set;  // for a set: the bytes in it, ranges spelled out
    bool negated = false;

    [[nodiscard]] bool matches(char c) const {
        switch (kind) {
            case Kind::AnyOne:
                return true;
            case Kind::Digit:
                return c >= '0' && c <= '9';
            case Kind::Set:
                return (set.find(c) != std::string::npos) != negated;
            case Kind::Literal:
                return c == literal;
            case Kind::AnyRun:
                break;
        }
        return false;
    }
};

Token make(Token::Kind kind, char literal = 0) {
    Token t;
    t.kind = kind;
    t.literal = literal;
    return t;
}

// The set between "[" and "]"; `at` stands after the "[" and ends after the "]".
std::optional<Token> readSet(std::string_view p, size_t& at) {
    Token t = make(Token::Kind::Set);
    if (at < p.size() && p[at] == '!') {
        t.negated = true;
        ++at;
    }
    while (at < p.size() && p[at] != ']') {
        const auto from = static_cast<unsigned char>(p[at]);
        // A "-" first or last in the set stands for itself.
        if (at + 2 < p.size() && p[at + 1] == '-' && p[at + 2] != ']') {
            const auto to = static_cast<unsigned char>(p[at + 2]);
            for (unsigned c = from; c <= to; ++c) t.set += static_cast<char>(c);
            at += 3;
        } else {
            t.set += p[at];
            ++at;
        }
    }
    if (at >= p.size()) return std::nullopt;
    ++at;
    return t;
}

std::optional<std::vector<Token>> tokens(std::string_view p) {
    std::vector<Token> out;
    for (size_t at = 0; at < p.size();) {
        const char c = p[at++];
        switch (c) {
            case '*':
                if (out.empty() || out.back().kind != Token::Kind::AnyRun)
                    out.push_back(make(Token::Kind::AnyRun));
                break;
            case '?':
                out.push_back(make(Token::Kind::AnyOne));
                break;
            case '#':
                out.push_back(make(Token::Kind::Digit));
                break;
            case '[': {
                std::optional<Token> set = readSet(p, at);
                if (!set) return std::nullopt;
                // "[]" stands for nothing at all.
                if (!set->set.empty() || set->negated) out.push_back(std::move(*set));
                break;
            }
            default:
                out.push_back(make(Token::Kind::Literal, c));
                break;
        }
    }
    return out;
}

}  // namespace

bool LikeMatch(std::string_view text, std::string_view pattern) {
    const std::optional<std::vector<Token>> toks = tokens(pattern);
    if (!toks) return false;
    // reach[j]: the tokens so far can match the first j characters. One pass per token keeps a hostile
    // pattern of many stars at length times pattern size.
    std::vector<bool> reach(text.size() + 1, false);
    reach[0] = true;
    for (const Token& t : *toks) {
        std::vector<bool> next(text.size() + 1, false);
        if (t.kind == Token::Kind::AnyRun) {
            bool seen = false;
            for (size_t j = 0; j <= text.size(); ++j) {
                seen = seen || reach[j];
                next[j] = seen;
            }
        } else {
            for (size_t j = 0; j < text.size(); ++j)
                if (reach[j] && t.matches(text[j])) next[j + 1] = true;
        }
        reach.swap(next);
    }
    return reach[text.size()];
}

}  // namespace quarvel
