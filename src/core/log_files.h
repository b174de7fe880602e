// The bot's text logs: the daily chat log (logs/mm-dd-yy.log), errors.txt and debug.txt.
// Each line is appended and the file closed again, so a crash loses nothing already written.
#pragma once

#include <string>
#include <string_view>

#include "core/bot_folder.h"
#include "core/ports/clock.h"

namespace quarvel {

struct BotSettings;

class LogFiles {
  public:
    LogFiles(const BotFolder& folder, const Clock& clock, const BotSettings& settings)
        : folder_(folder), clock_(clock), settings_(settings) {}

    // Collects segments until one carries a line break, then writes them, breaks removed, as one line.
    // A line the file refuses is dropped, so the pending text never grows without bound.
    void WriteLogText(std::string_view text);
    // One "[dd/mmm hh:mm:ss]text" line in debug.txt.
    void LogDebug(std::string_view text);
    // One "hh:mm:ss text" line in errors.txt (the text carries its own leading blank).
    void appendError(std::string_view text);

    [[nodiscard]] const std::string& pendingLine() const { return pending_; }

  private:
    void appendLine(std::string_view file, std::string_view line);

    const BotFolder& folder_;
    const Clock& clock_;
    const BotSettings& settings_;
    std::string pending_;
};

}  // namespace quarvel
