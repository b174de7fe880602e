// The rules of the main window's input line: the history of sent lines, the multi-line paste and the
// reply shortcut. Texts are the bot's 8-bit bytes; the widget only shows them and calls these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel {

// A text cut at its line breaks: CR LF, and the lone LF or CR that text from Linux programs carries.
struct SplitLines {
    std::vector<std::string> lines;  // every complete line in order, empty ones included
    std::string rest;                // what follows the last line break
};
[[nodiscard]] bool hasLineBreak(std::string_view text);
// nullopt when the text holds no line break.
[[nodiscard]] std::optional<SplitLines> splitAtLineBreaks(std::string_view text);

// "/r " or "/w r " typed once someone has whispered the bot becomes "/w " + that name + " ".
[[nodiscard]] std::optional<std::string> replyShortcut(std::string_view text, std::string_view lastWhisperer);

// The drop-down history, newest first. Duplicates stay: each sent line is one entry.
class InputHistory {
  public:
    static constexpr size_t kAfterEnter = 7;
    static constexpr size_t kAfterPaste = 6;

    InputHistory() = default;
    // A history taken over as it is, newest first; the next Enter cuts it.
    explicit InputHistory(std::vector<std::string> items) : items_(std::move(items)) {}

    // Enter: a line with text goes on top and is returned to be sent; an empty line sends nothing. Either
    // way the history is then cut to 7.
    [[nodiscard]] std::optional<std::string> enter(std::string text);

    // The lines of a paste to send at once (without the script event), in order: the non-empty complete
    // lines, each put on top; the history is then cut to 6. `rest` goes back into the input line.
    struct Paste {
        std::vector<std::string> send;
        std::string rest;
    };
    [[nodiscard]] Paste paste(const SplitLines& split);

    [[nodiscard]] const std::vector<std::string>& items() const { return items_; }

  private:
    void cut(size_t max);

    std::vector<std::string> items_;
};

}  // namespace quarvel
