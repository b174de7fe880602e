#include "core/wildcard.h"

#include "core/text.h"

namespace quarvel {
namespace {

char escaped(char c) {
    switch (c) {
        case '[':
            return '\x01';
        case ']':
            return '\x02';
        case '-':
            return '\x03';
        case '#':
            return '\x04';
        default:
            return c;
    }
}

// Iterative match with one back-track point: linear in practice and never recursive, so a hostile
// pattern of many stars cannot exhaust the stack. `at(i)` is the text's character i as the pattern sees it.
template <typename At>
bool globMatch(std::string_view p, size_t textSize, At at) {
    size_t pi = 0, ti = 0;
    size_t starP = std::string_view::npos, starT = 0;
    while (ti < textSize) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == at(ti))) {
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

bool globMatch(std::string_view p, std::string_view t) {
    return globMatch(p, t.size(), [t](size_t i) { return t[i]; });
}

}  // namespace

std::string EscapeWildcardText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = escaped(c);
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

bool WildcardMatchAnyCase(std::string_view pattern, std::string_view text) {
    return globMatch(pattern, text.size(), [text](size_t i) { return escaped(lowerCp1252(text[i])); });
}

}  // namespace quarvel
