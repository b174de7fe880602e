/*
 * Turns typed or pasted text into lines to send. splitAtLineBreaks cuts a text into its complete
 * lines and a rest. InputHistory::paste sends and records those lines, and enter records one typed
 * line; both add newest first and then trim the history.
 */
#include "core/input_line.h"

namespace quarvel {

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::optional<SplitLines> splitAtLineBreaks(std::string_view text) {
    if (!hasLineBreak(text)) return std::nullopt;
    SplitLines split;
    size_t start = 0;
    for (size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
         at = text.find_first_of("\r\n", start)) {
        split.lines.emplace_back(text.substr(start, at - start));
        start = at + 1;
        // A CR directly followed by LF is one break, so "a\r\nb\nc" gives the lines "a" and "b"
        // and the rest "c".
        if (text[at] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    split.rest = text.substr(start);
    return split;
}

std::optional<std::string> replyShortcut(std::string_view text, std::string_view lastWhisperer) {
    if (lastWhisperer.empty() || (text != "/r " && text != "/w r ")) return std::nullopt;
    return "/w " + std::string(lastWhisperer) + " ";
}

std::optional<std::string> InputHistory::enter(std::string text) {
    std::optional<std::string> send;
    if (!text.empty()) {
        items_.insert(items_.begin(), text);
        send = std::move(text);
    }
    cut(kAfterEnter);
    return send;
}

InputHistory::Paste InputHistory::paste(const SplitLines& split) {
    Paste paste{{}, split.rest};
    for (const std::string& line : split.lines) {
        if (line.empty()) continue;
        // Each line is inserted at the front, so the last pasted line ends up newest; empty lines
        // are neither sent nor kept.
        items_.insert(items_.begin(), line);
        paste.send.push_back(line);
    }
    cut(kAfterPaste);
    return paste;
}

void InputHistory::cut(size_t max) {
    if (items_.size() > max) items_.resize(max);
}

}  // namespace quarvel
