// The console of a bot without a window: the chat view's text cut into whole lines, for standard output
// and for every attached terminal, with the newest lines kept for terminals that attach later.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ports/console_sink.h"

namespace quarvel {

// One console line as UTF-8 segments, each in its own colour.
struct ConsoleLine {
    std::vector<std::pair<std::string, Color>> segments;
    [[nodiscard]] std::string plain() const;
};

// The line with a line feed: in 24-bit ANSI colours, or as plain text.
[[nodiscard]] std::string renderLine(const ConsoleLine& line, bool colour);
// Whether standard output shows colours: a terminal, and NO_COLOR unset.
[[nodiscard]] bool colourWanted(int fd, bool noColorSet);

class TerminalConsole : public ConsoleSink {
  public:
    static constexpr size_t kBacklog = 200;

    // `requestFlush` is called when text is waiting; the owner calls flush() once the current event is
    // done, so a line ends where the console stopped writing.
    explicit TerminalConsole(std::function<void()> requestFlush) : requestFlush_(std::move(requestFlush)) {}

    // Called with every finished line; returns a handle for removeListener.
    int addListener(std::function<void(const ConsoleLine&)> listener);
    void removeListener(int id);
    [[nodiscard]] const std::deque<ConsoleLine>& backlog() const { return backlog_; }

    // Ends the waiting line, if any.
    void flush();

    void append(std::string_view text, Color color, int fontSize) override;
    void deleteFirstLine() override {}
    void clear() override {}
    void setFontSize(int) override {}
    void beginUpdate() override {}
    void endUpdate() override;

  private:
    void addText(std::string_view bytes, Color color);
    void finishLine();

    std::function<void()> requestFlush_;
    std::vector<std::pair<int, std::function<void(const ConsoleLine&)>>> listeners_;
    int nextListener_ = 1;
    std::deque<ConsoleLine> backlog_;
    ConsoleLine current_;
    bool open_ = false;  // current_ holds text of a line not yet ended
    // The line was ended by a flush: the line break the console writes before its next line is spent.
    bool breakSpent_ = false;
    bool flushRequested_ = false;
};

}  // namespace quarvel
