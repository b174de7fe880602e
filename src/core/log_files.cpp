/*
 * Writes the bot's log lines through BotFolder, each stamped with the clock's local time. Only
 * WriteLogText buffers text in pending_, and only it is gated on the Logging setting.
 */
#include "core/log_files.h"

#include <filesystem>

#include "core/bot_settings.h"
#include "core/time_format.h"

namespace quarvel {

void LogFiles::WriteLogText(std::string_view text) {
    if (!settings_.Logging) return;
    pending_ += text;
    // Until some CR LF pair arrives, the text stays pending; a lone CR or LF does not end the
    // line.
    if (pending_.find("\r\n") == std::string::npos) return;
    std::string line;
    line.reserve(pending_.size());
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i] == '\r' && i + 1 < pending_.size() && pending_[i + 1] == '\n') {
            ++i;
            continue;
        }
        line += pending_[i];
    }
    pending_.clear();
    std::error_code ec;
    // The logs folder is created on every write. Its error is ignored, as is the append's result.
    std::filesystem::create_directories(folder_.path("logs"), ec);
    appendLine("logs/" + formatLogDate(clock_.localTime()) + ".log", line);
}

void LogFiles::LogDebug(std::string_view text) {
    appendLine("debug.txt", "[" + formatDebugStamp(clock_.localTime()) + "]" + std::string(text));
}

void LogFiles::appendError(std::string_view text) {
    appendLine("errors.txt", formatTime(clock_.localTime()) + std::string(text));
}

void LogFiles::appendLine(std::string_view file, std::string_view line) {
    std::string bytes(line);
    bytes += "\r\n";
    (void)folder_.append(file, bytes);  // a log that cannot be written is skipped; the bot goes on
}

}  // namespace quarvel
