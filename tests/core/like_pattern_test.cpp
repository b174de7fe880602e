#include "core/like_pattern.h"

#include <gtest/gtest.h>

using namespace quarvel;

TEST(LikeMatch, PatternRules) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"bob", "bob", true},
        {"bob", "bo", false},
        {"bobby", "bob*", true},
        {"bob", "bob*", true},  // a star takes nothing too
        {"bob", "*o*", true},
        {"bob", "b?b", true},
        {"bb", "b?b", false},
        {"bob7", "bob#", true},
        {"bobx", "bob#", false},
        {"bob", "[abc]ob", true},
        {"rob", "[abc]ob", false},
        {"rob", "[!abc]ob", true},
        {"m", "[a-z]", true},
        {"5", "[a-z]", false},
        {"-", "[a-]", true},  // a dash at the end stands for itself
        {"-", "[-a]", true},  // and at the start
        {"b[x]", "b[[]x]", true},
        {"bob", "b[]ob", true},  // an empty set stands for nothing
        {"b[x", "b[x", false},   // an unclosed set matches nothing
        {"", "*", true},
        {"", "?", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " like " + c.pattern);
        EXPECT_EQ(LikeMatch(c.text, c.pattern), c.match);
    }
}
