#include "core/wildcard.h"

namespace quarvel {
namespace {

// Iterative match with one back-track point: linear in practice and never recursive, so a hostile
// pattern of many stars cannot exhaust the stack.
bool globMatch(std::string_view p, std::string_view t) {
    size_t pi = 0, ti = 0;
    size_t starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starT = ti;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

std::string EscapeWildcardText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (c) {
            case '[':
                c = '\x01';
                break;
            case ']':
                c = '\x02';
                break;
            case '-':
                c = '\x03';
                break;
            case '#':
                c = '\x04';
                break;
            default:
                break;
        }
    }
    return out;
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    return globMatch(EscapeWildcardText(pattern), EscapeWildcardText(text));
}

bool WildcardMatchRaw(std::string_view pattern, std::string_view text) {
    return globMatch(pattern, EscapeWildcardText(text));
}

bool WildcardMatchEscaped(std::string_view pattern, std::string_view text) {
    return globMatch(pattern, text);
}

}  // namespace quarvel
