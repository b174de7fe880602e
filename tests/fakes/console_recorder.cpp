/*
 * Implements ConsoleRecorder, a ConsoleSink that keeps rendered text as lines of coloured segments
 * instead of drawing it, plus the readers tests use on it. append splits each call's text on
 * "\r\n": text before a break extends the current last line, and each break opens a new line. The
 * readers then drop the time stamp segment, join segment texts, or join whole lines.
 * containsInOrder checks that expected lines occur in order within recorded lines.
 */
#include "fakes/console_recorder.h"

#include <algorithm>
#include <cstdio>

#include "fakes/bytes.h"

namespace quarvel::test {

// The red channel sits in the low byte, so 0x0000FF prints as #FF0000.
void PrintTo(const Seg& s, std::ostream* os) {
    char colour[16];
    snprintf(colour, sizeof colour, "#%02X%02X%02X", s.color & 0xFF, (s.color >> 8) & 0xFF,
             (s.color >> 16) & 0xFF);
    *os << "{\"" << printableBytes(s.text) << "\", " << colour << "}";
}

// Appending "a\r\nb" to [["x"]] gives [["x","a"],["b"]]; a trailing "\r\n" leaves an empty last
// line for the next append to fill. Empty pieces add no segment, so the colour of an empty piece
// is lost.
void ConsoleRecorder::append(std::string_view text, Color color, int size) {
    lastAppendFontSize = size;
    // The first append has no line to extend, so one is opened.
    if (lines.empty()) lines.emplace_back();
    size_t start = 0;
    for (;;) {
        const size_t br = text.find("\r\n", start);
        const std::string_view piece =
            text.substr(start, br == std::string_view::npos ? text.npos : br - start);
        if (!piece.empty()) {
            lines.back().push_back(Seg{std::string(piece), color});
        }
        if (br == std::string_view::npos) break;
        lines.emplace_back();
        start = br + 2;
    }
}

// With one line or none the view is simply cleared; erasing begin() of an empty vector would be
// undefined.
void ConsoleRecorder::deleteFirstLine() {
    if (lines.size() > 1)
        lines.erase(lines.begin());
    else
        lines.clear();
}

void ConsoleRecorder::clear() { lines.clear(); }

std::vector<Line> ConsoleRecorder::linesWithoutStamps() const {
    std::vector<Line> out;
    for (const Line& l : lines) {
        Line copy = l;
        // A first segment counts as a stamp when it is bracketed and at least 10 characters long,
        // "[hh:mm:ss]" being exactly 10.
        if (!copy.empty() && copy.front().text.size() >= 10 && copy.front().text.front() == '[' &&
            copy.front().text.back() == ']')
            copy.erase(copy.begin());
        out.push_back(std::move(copy));
    }
    return out;
}

std::vector<std::string> ConsoleRecorder::texts() const {
    std::vector<std::string> out;
    for (const Line& l : linesWithoutStamps()) {
        std::string t;
        for (const Seg& s : l) t += s.text;
        out.push_back(std::move(t));
    }
    return out;
}

std::string ConsoleRecorder::plain() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        for (const Seg& s : lines[i]) out += s.text;
    }
    return out;
}

// Counts characters of plain(), including the "\r\n" between lines.
size_t ConsoleRecorder::size() const { return plain().size(); }

::testing::AssertionResult containsInOrder(const std::vector<Line>& lines,
                                           const std::vector<Line>& expected) {
    // Each search starts after the previous match, so expected lines must appear in order and one
    // view line can satisfy only one of them.
    auto from = lines.begin();
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto at = std::find(from, lines.end(), expected[i]);
        if (at == lines.end()) {
            auto failure = ::testing::AssertionFailure() << "expected line " << i << " not found";
            // Names the view line of the last match, so the message tells where the search
            // resumed.
            if (from != lines.begin())
                failure << " after line " << (from - lines.begin() - 1) << " of the view";
            failure << ":";
            for (const Seg& seg : expected[i]) failure << " " << ::testing::PrintToString(seg);
            return failure;
        }
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace quarvel::test
