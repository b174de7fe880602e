// Records what the console renders, as lines of coloured segments, the way the chat view would show them.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ports/console_sink.h"

namespace quarvel::test {

struct Seg {
    std::string text;
    Color color = 0;
    bool operator==(const Seg&) const = default;
};
void PrintTo(const Seg& s, std::ostream* os);

using Line = std::vector<Seg>;

// Whether the `expected` lines appear among `lines` in this order, other lines allowed between them. A
// transcript test checks what was said and in which order, not at which line number.
::testing::AssertionResult containsInOrder(const std::vector<Line>& lines, const std::vector<Line>& expected);

class ConsoleRecorder : public ConsoleSink {
  public:
    void append(std::string_view text, Color color, int fontSize) override;
    void deleteFirstLine() override;
    void clear() override;
    void setFontSize(int points) override { fontSize = points; }
    void beginUpdate() override { ++updates; }
    void endUpdate() override {}

    // The view's lines; a line's segments keep their colours. The time stamp is the first segment.
    std::vector<Line> lines;
    // The same lines without their "[hh:mm:ss]" stamp segment.
    std::vector<Line> linesWithoutStamps() const;
    // Plain text of each line, stamps removed.
    std::vector<std::string> texts() const;
    // Whole view as text with "\r\n" between lines.
    std::string plain() const;
    size_t size() const;
    int fontSize = 0;
    int lastAppendFontSize = 0;
    int updates = 0;
};

}  // namespace quarvel::test
