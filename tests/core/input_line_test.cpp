/*
 * Tests the input line helpers. InputHistory keeps recently sent lines on top, and
 * splitAtLineBreaks and hasLineBreak cut typed or pasted text into complete lines and a remainder.
 * replyShortcut turns a reply command into a whisper to the last whisperer. paste takes the output
 * of splitAtLineBreaks, so the two are tested together.
 */
#include "core/input_line.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using Items = std::vector<std::string>;

// Enters from line{count} down to line1, so line1 ends up on top.
InputHistory historyOf(int count) {
    InputHistory h;
    for (int i = count; i >= 1; --i) (void)h.enter("line" + std::to_string(i));
    return h;
}

// Entering into a full seven drops line7, the oldest, from the bottom.
TEST(InputHistory, EnterPutsTheLineOnTopAndKeepsSeven) {
    InputHistory h = historyOf(7);
    EXPECT_EQ(h.enter("new"), "new");
    EXPECT_EQ(h.items(), (Items{"new", "line1", "line2", "line3", "line4", "line5", "line6"}));
    EXPECT_EQ(h.enter("new"), "new");  // a repeated line is a second entry
    EXPECT_EQ(h.items().front(), "new");
    EXPECT_EQ(h.items()[1], "new");
}

// Nine items passed in are cut to seven even though the empty enter sends nothing.
TEST(InputHistory, EmptyEnterSendsNothingButStillCutsToSeven) {
    InputHistory h(Items{"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    EXPECT_EQ(h.enter(""), std::nullopt);
    EXPECT_EQ(h.items(), (Items{"1", "2", "3", "4", "5", "6", "7"}));
}

// Sent lines go on top in the order sent, so "/who x" lands above "a", and the list is cut to six.
// "b" has no break after it and stays as the rest, and empty lines are not sent.
TEST(InputHistory, PasteSendsTheCompleteLinesAndCutsToSix) {
    InputHistory h = historyOf(7);
    const auto split = splitAtLineBreaks("a\r\n/who x\r\nb");
    ASSERT_TRUE(split);
    const InputHistory::Paste p = h.paste(*split);
    EXPECT_EQ(p.send, (Items{"a", "/who x"}));
    EXPECT_EQ(p.rest, "b");
    EXPECT_EQ(h.items(), (Items{"/who x", "a", "line1", "line2", "line3", "line4"}));

    const InputHistory::Paste empties = h.paste(*splitAtLineBreaks("\r\n\r\nc\r\n"));
    EXPECT_EQ(empties.send, Items{"c"});
    EXPECT_EQ(empties.rest, "");
}

TEST(InputLine, LineBreaks) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<Items> lines;
        std::string rest;
    };
    const Case cases[] = {
        {"no break", "hello", std::nullopt, ""},
        {"CR LF", "a\r\nb\r\nc", Items{"a", "b"}, "c"},
        {"LF from a Linux clipboard", "a\nb\n", Items{"a", "b"}, ""},
        {"lone CR", "a\rb", Items{"a"}, "b"},
        {"LF CR is two breaks", "a\n\rb", Items{"a", ""}, "b"},
        {"break first", "\r\nx", Items{""}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasLineBreak(c.text), c.lines.has_value());
        const auto split = splitAtLineBreaks(c.text);
        ASSERT_EQ(split.has_value(), c.lines.has_value());
        if (!split) continue;
        EXPECT_EQ(split->lines, *c.lines);
        EXPECT_EQ(split->rest, c.rest);
    }
}

// Only the exact lowercase "/r " or "/w r ", with a known whisperer, is replaced.
TEST(InputLine, ReplyShortcut) {
    EXPECT_EQ(replyShortcut("/r ", "Bob"), "/w Bob ");
    EXPECT_EQ(replyShortcut("/w r ", "Bob"), "/w Bob ");
    EXPECT_EQ(replyShortcut("/r ", ""), std::nullopt);  // nobody has whispered yet
    EXPECT_EQ(replyShortcut("/r", "Bob"), std::nullopt);
    EXPECT_EQ(replyShortcut("/r x", "Bob"), std::nullopt);
    EXPECT_EQ(replyShortcut("/R ", "Bob"), std::nullopt);
}

}  // namespace
}  // namespace quarvel
