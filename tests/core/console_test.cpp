/*
 * Tests the console's chat output on a harness that records view lines as coloured segments and
 * reads back the log. AddChat is checked for stamps, colour codes under each filter setting, the
 * logging and chat-window switches, the view's size bound and the chat lock with its buffer.
 * WriteLogText and LogError are checked for what reaches the log, the error files and the
 * fatal-error handler. Settings are set before the first call, since the calls read them as they
 * go.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "console_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// A colour unlike any code colour, so a segment shown in it can only come from the caller's colour
// argument.
constexpr Color kCaller = 0x123456;

// Passing true as the third argument leaves the line open, so later segments join it. Four calls
// give two view lines, and only the start of each line gets a stamp segment.
TEST(AddChat, SegmentsWithOpenLineMakeOneLineWithOneStamp) {
    ConsoleHarness h;
    h.settings.Logging = true;
    h.console.AddChat("one ", Green, true);
    h.console.AddChat("two ", Yellow, true);
    h.console.AddChat("three", Silver, false);
    h.console.AddChat("next", Red);
    ASSERT_EQ(h.view.lines.size(), 2u);
    EXPECT_EQ(h.view.lines[0],
              (Line{{"[14:03:22]", White}, {"one ", Green}, {"two ", Yellow}, {"three", Silver}}));
    EXPECT_EQ(h.view.lines[1], (Line{{"[14:03:22]", White}, {"next", Red}}));
    // The very first segment goes to the log without a stamp; every later line carries one.
    EXPECT_EQ(h.log(), "one two three\r\n[14:03:22]next\r\n");
}

TEST(AddChat, MillisecondStamp) {
    ConsoleHarness h;
    h.settings.UseMilli = true;
    h.console.AddChat("x", White);
    EXPECT_EQ(h.view.lines[0][0], (Seg{"[14:03:22:045]", White}));
}

// filter is the FilterColor setting: 0 shows codes as colours, 1 drops them for the caller's
// colour, 2 shows them as typed. noColor is AddChat's fourth argument.
struct ColourCase {
    const char* name;
    uint8_t filter;
    bool noColor;
    std::string text;
    Line shown;  // without the stamp
};

TEST(AddChat, ColourCodes) {
    const ColourCase cases[] = {
        {"codes shown in their colours",
         0,
         false,
         "\xC1Qhello \xC1Rworld",
         {{"hello ", Silver}, {"world", Green}}},
        {"filter mode uses the caller's colour",
         1,
         false,
         "\xC1Qhello \xC1Rworld",
         {{"hello ", kCaller}, {"world", kCaller}}},
        {"ignore mode shows codes as typed",
         2,
         false,
         "\xC1Qhello \xC1Rworld",
         {{"\xC1Qhello \xC1Rworld", kCaller}}},
        {"no codes: whole text", 0, false, "plain text", {{"plain text", kCaller}}},
        {"text before the first code", 0, false, "x\xC1Yred", {{"x", kCaller}, {"red", Red}}},
        {"noColor keeps the codes", 0, true, "\xC1Yred", {{"\xC1Yred", kCaller}}},
        {"every code letter",
         0,
         false,
         "\xC1[a\xC1Vb\xC1Tc\xC1Ud\xC1Pe\xC1Zf\xC1Xg\xC1Kh",
         {{"a", Red},
          {"b", Magenta},
          {"c", Cyan},
          {"d", Cyan},
          {"e", White},
          {"f", Yellow},
          {"g", Yellow},
          {"h", kCaller}}},
        {"empty segments write nothing", 0, false, "\xC1\xC1Q\xC1Rz\xC1", {{"z", Green}}},
        {"Diablo codes filtered",
         1,
         false,
         "\xFF"
         "c1Red \xFF"
         "c0White",
         {{"Red 0White", kCaller}}},
        {"Diablo specials filtered",
         1,
         false,
         "a\xFF"
         "c;b\xFF"
         "cic\xFF"
         "c:d\xFF"
         "cbe",
         {{"abcde", kCaller}}},
        {"Diablo codes kept without filter",
         0,
         false,
         "\xFF"
         "c1Red",
         {{"\xFF"
           "c1Red",
           kCaller}}},
    };
    // Each case gets a fresh harness, so no open line carries over, and it must produce exactly
    // one view line.
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleHarness h;
        h.settings.FilterColor = c.filter;
        h.console.AddChat(c.text, kCaller, false, c.noColor);
        ASSERT_EQ(h.view.lines.size(), 1u);
        EXPECT_EQ(h.view.linesWithoutStamps()[0], c.shown);
    }
}

// Backslashes become slashes only when the text starts with the rich-text header.
TEST(AddChat, RichTextHeaderLosesItsBackslashes) {
    ConsoleHarness h;
    h.console.AddChat("{\\rtf1 \\b bold}", White);
    EXPECT_EQ(h.view.texts()[0], "{/rtf1 /b bold}");
    h.console.AddChat("C:\\path", White);  // no header, no change
    EXPECT_EQ(h.view.texts()[1], "C:\\path");
}

// ChatWindow off hides text from the view while Logging still writes it. A harness left at its
// defaults shows text but creates no logs folder.
TEST(AddChat, LoggingAndChatWindowSwitches) {
    ConsoleHarness h;
    h.settings.Logging = true;
    h.settings.ChatWindow = false;
    h.console.AddChat("logged only", White);
    EXPECT_TRUE(h.view.lines.empty());
    EXPECT_EQ(h.log(), "logged only\r\n");

    h.settings.Logging = false;
    h.console.AddChat("nowhere", White);
    EXPECT_TRUE(h.view.lines.empty());
    EXPECT_EQ(h.log(), "logged only\r\n");

    ConsoleHarness quiet;
    quiet.console.AddChat("view only", White);
    EXPECT_EQ(quiet.view.texts(), std::vector<std::string>{"view only"});
    EXPECT_FALSE(quiet.dir.exists("logs"));
}

// Forty lines of about 992 characters each overflow kViewLimit, yet the view stays under the limit
// plus 1100, about one line's worth. So whole lines are dropped from the top, and the first line,
// "0" followed by the chunk, must be gone.
TEST(AddChat, ViewStaysBoundedByDroppingTheOldestLine) {
    ConsoleHarness h;
    const std::string chunk(990, 'x');
    for (int i = 0; i < 40; ++i) h.console.AddChat(std::to_string(i) + chunk, White);
    EXPECT_LT(h.console.viewLength(), Console::kViewLimit + 1100);
    EXPECT_EQ(h.console.viewLength(), h.view.size());
    EXPECT_EQ(h.view.texts().back(), "39" + chunk);
    EXPECT_NE(h.view.texts().front().substr(0, 2), "0x");
}

// While locked, text goes to chatBuffer and to the log but not to the view. Unlocking prints a
// notice, then the buffered lines in White whatever their colour, then an empty line.
TEST(AddChat, LockHoldsTextBackAndDumpsItInWhite) {
    ConsoleHarness h;
    h.settings.Logging = true;
    h.console.toggleChatLock();
    h.console.AddChat("held ", Green, true);
    h.console.AddChat("line", Green);
    h.console.AddChat("second", Red);
    EXPECT_EQ(h.console.chatBuffer(), "held line\r\n[14:03:22]second\r\n");
    h.console.toggleChatLock();
    EXPECT_EQ(h.view.linesWithoutStamps(),
              (std::vector<Line>{{{"Chat window locked, temporarily storing text in buffer", Magenta}},
                                 {{"Chat window unlocked, dumping buffer...", Magenta}},
                                 {{"held line", White}},
                                 {{"[14:03:22]second", White}},
                                 {}}));
    // Written to the log once, while locked; the dump is not logged again.
    EXPECT_EQ(h.log(),
              "Chat window locked, temporarily storing text in buffer\r\n"
              "[14:03:22]held line\r\n[14:03:22]second\r\n"
              "[14:03:22]Chat window unlocked, dumping buffer...\r\n");
}

// 6000 characters overflow the lock buffer, so it is emptied down to the notice. Later text joins
// the notice with no break, and the dump shows the joined text as one line, just above the
// trailing empty line.
TEST(AddChat, OversizedLockBufferIsReplacedByItsNotice) {
    ConsoleHarness h;
    h.console.toggleChatLock();
    h.console.AddChat(std::string(6000, 'a'), White);
    EXPECT_EQ(h.console.chatBuffer(), "Buffer is too large and has been cleared.");
    h.console.AddChat("after", White);
    EXPECT_EQ(h.console.chatBuffer(), "Buffer is too large and has been cleared.[14:03:22]after\r\n");
    h.console.toggleChatLock();
    ASSERT_GE(h.view.lines.size(), 2u);
    EXPECT_EQ(
        h.view.lines[h.view.lines.size() - 2],
        (Line{{"[14:03:22]", White}, {"Buffer is too large and has been cleared.[14:03:22]after", White}}));
}

// A break inside the text is dropped rather than splitting the line, and nothing stays pending.
TEST(WriteLogText, LineBreakInTheMiddleJoinsTheLine) {
    ConsoleHarness h;
    h.settings.Logging = true;
    h.console.WriteLogText("a\r\nb");
    EXPECT_EQ(h.log(), "ab\r\n");
    EXPECT_EQ(h.logs.pendingLine(), "");
}

// A file named logs stands where the folder must go, so the write fails. The pending text is
// thrown away, and the view still shows the line.
TEST(WriteLogText, UnwritableLogDropsThePendingLine) {
    ConsoleHarness h;
    h.settings.Logging = true;
    h.dir.write("logs", "a file where the folder should be");
    h.console.AddChat("lost", White);
    EXPECT_EQ(h.logs.pendingLine(), "");
    EXPECT_EQ(h.view.texts(), std::vector<std::string>{"lost"});
}

// Each LogError shows an orange line and appends to errors.txt and debug.txt. Error 93 is not
// counted, so the other three reach 3 and the handler runs once, on the third.
TEST(LogError, ReportsEverywhereAndTheThirdCountedErrorIsFatal) {
    ConsoleHarness h;
    int fatal = 0;
    h.console.setFatalErrorHandler([&] { ++fatal; });
    h.console.LogError(93, "Invalid pattern string");  // not counted
    h.console.LogError(53, "File not found");
    h.console.LogError(62, "Input past end of file");
    EXPECT_EQ(fatal, 0);
    h.console.LogError(6, "Overflow");
    EXPECT_EQ(fatal, 1);
    EXPECT_EQ(h.console.fatalErrorCount(), 3);
    EXPECT_EQ(h.view.linesWithoutStamps()[1], (Line{{",;Error #53 File not found;,", Orange}}));
    EXPECT_EQ(h.dir.read("errors.txt").value_or(""),
              "14:03:22 ,;Error #93 Invalid pattern string;,\r\n14:03:22 ,;Error #53 File not found;,\r\n"
              "14:03:22 ,;Error #62 Input past end of file;,\r\n14:03:22 ,;Error #6 Overflow;,\r\n");
    const std::string debug = h.dir.read("debug.txt").value_or("");
    EXPECT_EQ(debug.substr(0, debug.find("\r\n")), "[11/Dec 14:03:22],;Error #93 Invalid pattern string;,");
}

}  // namespace
}  // namespace quarvel::test
