// A console and a user list that draw nothing and keep nothing: for runs that only measure, or that look at
// what the bot holds rather than what it shows.
#pragma once

#include <string_view>

#include "channel/roster_view.h"
#include "core/ports/console_sink.h"

namespace quarvel::test {

struct SilentConsole : ConsoleSink {
    void append(std::string_view, Color, int) override {}
    void deleteFirstLine() override {}
    void clear() override {}
    void setFontSize(int) override {}
    void beginUpdate() override {}
    void endUpdate() override {}
};

struct SilentUserList : RosterViewSink {
    void insert(size_t, std::string_view, int, std::string_view) override {}
    void remove(size_t) override {}
    void clear() override {}
    void setHeading(std::string_view) override {}
    [[nodiscard]] bool listShown() const override { return false; }
};

}  // namespace quarvel::test
