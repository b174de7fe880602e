/*
 * Pins down the wildcard matcher. `*` matches any run, `?` matches one character, case counts, and
 * brackets, `-` and `#` are plain characters. The raw matcher expects a pattern already passed
 * through EscapeWildcardText, which turns `[`, `]`, `-` and `#` into single control bytes. The
 * any-case matcher must agree with matching lower-cased copies, and thousands of stars must stay
 * cheap.
 */
#include "core/wildcard.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace quarvel::test {
namespace {

TEST(Wildcard, Matches) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // Each row gives a pattern, a text and the expected answer. The last row ends in g instead of
    // f, so it fails only after trying placements across five stars.
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"b?b", "bob", true},
        {"b?b", "bb", false},
        {"bob*", "bobby", true},
        {"*by", "bobby", true},
        {"*o*y", "bobby", true},
        {"bob", "Bob", false},  // case matters; callers lower-case
        {"[ab]*", "[ab]cd", true},
        {"[ab]*", "acd", false},  // brackets are literal, not a set
        {"[xyz]*", "[xyz]bob", true},
        {"[xyz]*", "xbob", false},
        {"a-b#1", "a-b#1", true},
        {"#", "1", false},
        {"a*b*c*d*e*f", "aXbXcXdXeXg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match);
    }
}

TEST(Wildcard, RawLeavesThePatternToTheCaller) {
    EXPECT_TRUE(WildcardMatchRaw(EscapeWildcardText("[ab]*"), "[ab]x"));
    EXPECT_FALSE(WildcardMatchRaw("[ab]*", "[ab]x"));  // an unescaped bracket never meets the escaped text
    EXPECT_EQ(EscapeWildcardText("[a]-#"), std::string("\x01"
                                                       "a\x02\x03\x04"));
}

TEST(Wildcard, AnyCaseMatchesAsTheLowerCasedCopiesWould) {
    // Raw \x01 and non-ASCII bytes appear in both lists, so escape-byte collisions and
    // Windows-1252 case folding are exercised in every pairing.
    const char* patterns[] = {"*", "bob", "b?b*", "[clan]*", "*-x#*", "\xe9*", "*\x01*", "?", "a*b*c"};
    const char* texts[] = {"",      "Bob",     "BOBBY", "[Clan]Leader", "[CLAN]",
                           "a-X#1", "\xc9lan", "\x01",  "AxBxC",        "[x"};
    for (const char* p : patterns)
        for (const char* t : texts)
            EXPECT_EQ(WildcardMatchAnyCase(EscapeWildcardText(toLower(p)), t),
                      WildcardMatch(toLower(p), toLower(t)))
                << p << " / " << t;
}

TEST(Wildcard, ManyStarsAgainstALongNameStayCheap) {
    const std::string pattern(2000, '*');
    const std::string text(5000, 'a');
    // The failing check, with no final b in the text, makes each of 2000 stars a candidate against
    // 5000 characters; this is the case that must still finish quickly.
    EXPECT_TRUE(WildcardMatch(pattern + "b", text + "b"));
    EXPECT_FALSE(WildcardMatch(pattern + "b", text));
}

}  // namespace
}  // namespace quarvel::test
