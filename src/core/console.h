// The chat console: every report of the bot goes through AddChat, to the chat view and the daily log.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/log_files.h"
#include "core/ports/clock.h"
#include "core/ports/console_sink.h"

namespace quarvel {

struct BotSettings;

class Console {
  public:
    static constexpr size_t kViewLimit = 15000;
    static constexpr size_t kLockBufferLimit = 5000;

    Console(const Clock& clock, ConsoleSink& sink, LogFiles& logs, const BotSettings& settings)
        : clock_(clock), sink_(sink), logs_(logs), settings_(settings) {}

    // Adds one segment; saveLine keeps the line open for the next call, noColor skips colour-code decoding.
    void AddChat(std::string_view txt, Color color, bool saveLine = false, bool noColor = false);
    // A whole line of segments, each in its own colour; the last one ends the line.
    void AddChat(std::initializer_list<std::pair<std::string_view, Color>> segments);
    // Appends text at the end of the view, after a line break unless the view is empty.
    void rtbTimeStamp(std::string_view txtOne, Color clrOne);

    void WriteLogText(std::string_view text) { logs_.WriteLogText(text); }
    void LogDebug(std::string_view text) { logs_.LogDebug(text); }
    // Reports an unexpected error to debug.txt, errors.txt and the console; the third counted one is fatal.
    void LogError(long number, std::string_view description);
    // Called once the third counted error is reported; the owner saves and ends the program.
    void setFatalErrorHandler(std::function<void()> handler) { onFatal_ = std::move(handler); }
    [[nodiscard]] int fatalErrorCount() const { return fatalErrorCount_; }

    // Ctrl+L: holds text back in a buffer while the owner reads, then dumps it.
    void toggleChatLock();
    [[nodiscard]] bool chatLocked() const { return chatLocked_; }
    [[nodiscard]] const std::string& chatBuffer() const { return chatBuffer_; }

    void clearView();
    // The chat view's font size; AddChat writes new text at the FontSize setting.
    void setViewFontSize(int points);
    [[nodiscard]] int viewFontSize() const { return viewFontSize_; }
    [[nodiscard]] size_t viewLength() const;
    [[nodiscard]] bool atLineStart() const { return atLineStart_; }

  private:
    [[nodiscard]] std::string stamp() const;
    void appendToView(std::string_view text, Color color);
    void deleteFirstViewLine();
    void writeColoured(std::string_view text, Color color, bool noColor);
    void addChat(std::string_view txt, Color color, bool saveLine, bool noColor, bool toLog);

    const Clock& clock_;
    ConsoleSink& sink_;
    LogFiles& logs_;
    const BotSettings& settings_;

    bool atLineStart_ = false;
    bool chatLocked_ = false;
    std::string chatBuffer_;
    int fatalErrorCount_ = 0;
    std::function<void()> onFatal_;
    int viewFontSize_ = 8;
    std::deque<size_t> viewLines_;  // lengths of the view's lines, line breaks not counted
};

}  // namespace quarvel
